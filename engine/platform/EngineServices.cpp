#include "engine/platform/EngineServices.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scenefile/SceneReader.h"

#include <algorithm>
#include <malloc.h>

namespace eng {

namespace {

bool loadImage(const std::string& path, StoredAlpha stored, Checksums checks, int& width, int& height,
               float& scale, PixelBytes& rgba) {
    int density = 1;
    std::string full = FileUtils::getInstance().fullPathForPicture(path, &density);
    scale = float(density);
    if (full.empty()) return false;
    Image image;
    if (!image.initWithImageFile(full, checks)) {
        warn("image: %s: %s", path.c_str(), image.getError().c_str());
        return false;
    }
    width = image.getWidth();
    height = image.getHeight();
    rgba = stored == StoredAlpha::Premultiplied ? image.takeData() : image.takePremultiplied();
    return true;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Sheet format: { texture: "sheet.png", textures: ["sheet.png", "sheet-2.png"], premultiplied: true, scale:
// 2, frames: { name: { page, w, h, dw, dh, pieces: [x, y, w, h, offset x, offset y, ...], hit: [x, y, w, h,
// ...] } }
// }; without "premultiplied" the texture has straight alpha, without "scale" one pixel per design unit,
// without "dw" and "dh" (its size in design units) pixels / scale, without "pieces" the frame is stored whole
// at x, y, without "hit" the whole frame answers a tap.
bool readSheet(const std::string& plistPath, SheetFile& out) {
    FileUtils& files = FileUtils::getInstance();
    std::string full = files.fullPathForPicture(plistPath);
    if (full.empty()) return false; // a missing sheet goes unreported, as a missing image does
    std::string error;
    ValueMap sheet = files.getValueMapFromFile(full, &error);
    if (!error.empty()) {
        out.error = error;
        return false;
    }
    auto tex = sheet.find("texture");
    auto frames = sheet.find("frames");
    if (tex == sheet.end() || frames == sheet.end()) {
        out.error = "needs 'texture' and 'frames'";
        return false;
    }
    // The texture sits next to its property list.
    out.texturePaths = {directoryOf(full) + tex->second.asString()};
    if (auto pages = sheet.find("textures"); pages != sheet.end()) {
        out.texturePaths.clear();
        for (const Value& page : pages->second.asValueVector())
            out.texturePaths.push_back(directoryOf(full) + page.asString());
        if (out.texturePaths.empty()) {
            out.error = "'textures' names no page";
            return false;
        }
    }
    auto alpha = sheet.find("premultiplied");
    if (alpha != sheet.end() && alpha->second.asBool()) out.textureAlpha = StoredAlpha::Premultiplied;
    if (auto scale = sheet.find("scale"); scale != sheet.end()) {
        out.scale = scale->second.asFloat();
        if (!(out.scale >= 1 && out.scale <= 4)) {
            out.error = "scale must be 1 to 4";
            return false;
        }
    }
    // A sheet is the content build's own output, found in the resource tree by a name the code
    // gives (see Checksums).
    out.textureChecks = Checksums::SkipForShippedContent;
    for (const auto& [name, value] : frames->second.asValueMap()) {
        const ValueMap& f = value.asValueMap();
        auto num = [&](const char* k) {
            auto it = f.find(k);
            return it == f.end() ? 0.0f : it->second.asFloat();
        };
        SheetFile::Frame frame{name,
                               size_t(std::max(0.0f, num("page"))),
                               Size(num("w"), num("h")),
                               Size(num("dw"), num("dh")),
                               {},
                               {}};
        if (auto pieces = f.find("pieces"); pieces != f.end()) {
            const ValueVector& v = pieces->second.asValueVector();
            if (v.size() % 6 != 0) {
                out.error = "frame " + name + ": pieces need x, y, w, h, offset x, offset y each";
                return false;
            }
            for (size_t i = 0; i + 5 < v.size(); i += 6)
                frame.pieces.push_back(
                    {Rect(v[i].asFloat(), v[i + 1].asFloat(), v[i + 2].asFloat(), v[i + 3].asFloat()),
                     Vec2(v[i + 4].asFloat(), v[i + 5].asFloat())});
        } else {
            frame.pieces.push_back(
                {Rect(num("x"), num("y"), num("w"), num("h")), Vec2(0, 0)}); // stored whole
        }
        if (auto hit = f.find("hit"); hit != f.end()) {
            const ValueVector& v = hit->second.asValueVector();
            if (v.size() % 4 != 0) {
                out.error = "frame " + name + ": hit needs x, y, w, h per rectangle";
                return false;
            }
            for (size_t i = 0; i + 3 < v.size(); i += 4)
                frame.hit.emplace_back(v[i].asFloat(), v[i + 1].asFloat(), v[i + 2].asFloat(),
                                       v[i + 3].asFloat());
        }
        out.frames.push_back(std::move(frame));
    }
    return true;
}

} // namespace

void installEngineServices() {
    // Pictures and sounds are big blocks that come and go with screens: mapped on their own, they
    // go back to the system when freed, instead of leaving holes that keep the heap grown (the
    // threshold would otherwise rise to the largest block freed, a 16 MB sheet decode).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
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
