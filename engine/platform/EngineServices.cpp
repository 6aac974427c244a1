#include "engine/platform/EngineServices.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scenefile/SceneReader.h"

namespace eng {

namespace {

bool loadImage(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    if (full.empty()) return false;
    Image image;
    if (!image.initWithImageFile(full)) {
        log("image: %s: %s", path.c_str(), image.getError().c_str());
        return false;
    }
    width = image.getWidth();
    height = image.getHeight();
    rgba = image.premultipliedCopy();
    return true;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Sheet format: { texture: "sheet.png", frames: { name: { x, y, w, h } } }.
bool readSheet(const std::string& plistPath, SpriteFrameCache& cache) {
    FileUtils& files = FileUtils::getInstance();
    std::string full = files.fullPathForFilename(plistPath);
    if (full.empty()) return false;
    std::string error;
    ValueMap sheet = files.getValueMapFromFile(full, &error);
    if (!error.empty()) {
        log("sheet: %s: %s", plistPath.c_str(), error.c_str());
        return false;
    }
    auto tex = sheet.find("texture");
    auto frames = sheet.find("frames");
    if (tex == sheet.end() || frames == sheet.end()) {
        log("sheet: %s: needs 'texture' and 'frames'", plistPath.c_str());
        return false;
    }
    // The texture sits next to its property list.
    std::string texturePath = directoryOf(full) + tex->second.asString();
    Texture2D* texture = TextureCache::instance().addImage(texturePath);
    if (!texture) {
        log("sheet: %s: texture %s cannot be read", plistPath.c_str(), texturePath.c_str());
        return false;
    }
    for (const auto& [name, value] : frames->second.asValueMap()) {
        const ValueMap& f = value.asValueMap();
        auto num = [&](const char* k) {
            auto it = f.find(k);
            return it == f.end() ? 0.0f : it->second.asFloat();
        };
        Rect r(num("x"), num("y"), num("w"), num("h"));
        if (r.size.width <= 0 || r.size.height <= 0 || r.maxX() > float(texture->width()) ||
            r.maxY() > float(texture->height())) {
            log("sheet: %s: frame %s lies outside its texture", plistPath.c_str(), name.c_str());
            continue;
        }
        cache.addSpriteFrame(SpriteFrame::create(texture, r), name);
    }
    return true;
}

} // namespace

void installEngineServices() {
    TextureCache::setImageLoader(&loadImage);
    SpriteFrameCache::setSheetReader(&readSheet);
    auto resolve = [](const std::string& name) {
        std::string full = FileUtils::getInstance().fullPathForFilename(name);
        return full.empty() ? name : full;
    };
    AudioEngine::setPathResolver(resolve);
    SceneReader::setFileResolver(resolve);
}

} // namespace eng
