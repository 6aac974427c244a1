#include "engine/render/SpriteFrame.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace eng {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels) {
    return createAndInit<SpriteFrame>(texture, rectInPixels);
}

SpriteFrame* SpriteFrame::createWithPieces(Texture2D* texture, Size sizeInPixels,
                                           std::vector<FramePiece> pieces, Size sizeInUnits) {
    return createAndInit<SpriteFrame>(texture, sizeInPixels, std::move(pieces), sizeInUnits);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rectInPixels) {
    return init(texture, rectInPixels.size, {{rectInPixels, Vec2(0, 0)}}, Size());
}

bool SpriteFrame::init(Texture2D* texture, Size sizeInPixels, std::vector<FramePiece> pieces,
                       Size sizeInUnits) {
    if (!texture) return false;
    texture_ = texture;
    texture_->retain();
    pieces_ = std::move(pieces);
    rect_ = pieces_.empty() ? Rect() : pieces_.front().texture;
    pixelSize_ = sizeInPixels;
    size_ = sizeInUnits.width > 0 && sizeInUnits.height > 0
                ? sizeInUnits
                : Size(sizeInPixels.width / texture->scale(), sizeInPixels.height / texture->scale());
    return true;
}

void SpriteFrame::appendQuads(const AffineTransform& m, const Rect& dest, bool flipX, Color4B colour,
                              std::vector<Quad>& out) const {
    if (pixelSize_.width <= 0 || pixelSize_.height <= 0) return;
    const float tw = float(texture_->width()), th = float(texture_->height());
    const float sx = dest.size.width / pixelSize_.width, sy = dest.size.height / pixelSize_.height;
    for (const FramePiece& p : pieces_) {
        // Each edge from the frame's corner, so two pieces meeting there meet exactly.
        float x0 = dest.minX() + p.offset.x * sx, x1 = dest.minX() + (p.offset.x + p.texture.size.width) * sx;
        float y1 = dest.maxY() - p.offset.y * sy,
              y0 = dest.maxY() - (p.offset.y + p.texture.size.height) * sy;
        float u0 = p.texture.minX() / tw, u1 = p.texture.maxX() / tw;
        float v0 = p.texture.minY() / th, v1 = p.texture.maxY() / th; // v0 = the piece's top row
        if (flipX) {
            std::swap(x0, x1);
            x0 = dest.minX() + dest.maxX() - x0;
            x1 = dest.minX() + dest.maxX() - x1;
            std::swap(u0, u1);
        }
        Quad q;
        q.bl = {m.apply({x0, y0}), {u0, v1}, colour};
        q.br = {m.apply({x1, y0}), {u1, v1}, colour};
        q.tl = {m.apply({x0, y1}), {u0, v0}, colour};
        q.tr = {m.apply({x1, y1}), {u1, v0}, colour};
        out.push_back(q);
    }
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

namespace {
// Null until installed: addImage() then finds only textures already cached, and addImageJob()
// returns an empty job.
TextureCache::ImageLoader g_imageLoader = nullptr;
SpriteFrameCache::SheetReader g_sheetReader = nullptr;
} // namespace

TextureCache& TextureCache::instance() {
    static TextureCache c;
    return c;
}

void TextureCache::setImageLoader(ImageLoader loader) {
    g_imageLoader = loader;
}

namespace {
struct DecodedImage {
    bool ok = false;
    int width = 0, height = 0;
    float scale = 1;
    PixelBytes rgba;
};

Texture2D* addDecoded(TextureCache& cache, const std::string& path, DecodedImage& image) {
    if (!image.ok) return nullptr;
    Texture2D* t = Texture2D::createWithPixels(image.width, image.height, std::move(image.rgba));
    if (!t) return nullptr;
    t->setPath(path);
    t->setScale(image.scale);
    cache.addTexture(path, t);
    return t;
}
} // namespace

Texture2D* TextureCache::addImage(const std::string& path, StoredAlpha stored, Checksums checks) {
    if (Texture2D* t = getTextureForKey(path)) return t;
    if (!g_imageLoader) return nullptr;
    DecodedImage image;
    image.ok = g_imageLoader(path, stored, checks, image.width, image.height, image.scale, image.rgba);
    return addDecoded(*this, path, image);
}

LoadJob TextureCache::addImageJob(const std::string& path, StoredAlpha stored, Checksums checks) {
    if (getTextureForKey(path) || !g_imageLoader) return {};
    auto image = std::make_shared<DecodedImage>();
    ImageLoader loader = g_imageLoader;
    return {[image, path, stored, checks, loader] {
                image->ok =
                    loader(path, stored, checks, image->width, image->height, image->scale, image->rgba);
            },
            [this, image, path] {
                if (!getTextureForKey(path)) addDecoded(*this, path, *image);
            }};
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture) return;
    // Retained before the old entry is released: storing the same texture again takes its count
    // from 1 to 2 and back, not through 0.
    texture->retain();
    auto [it, inserted] = textures_.try_emplace(key, texture);
    if (!inserted) {
        it->second->release();
        it->second = texture;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::removeAll() {
    for (auto& [k, t] : textures_)
        t->release();
    textures_.clear();
    kept_.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // The cache's own reference makes the count 1, so more means another holder.
        if (it->second->getReferenceCount() > 1 || kept_.count(it->first)) {
            ++it;
            continue;
        }
        it->second->release();
        it = textures_.erase(it);
    }
}

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache c;
    return c;
}

void SpriteFrameCache::setSheetReader(SheetReader reader) {
    g_sheetReader = reader;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->retain();
    auto [it, inserted] = frames_.try_emplace(name, frame);
    if (!inserted) {
        it->second->release();
        it->second = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeAll() {
    for (auto& [k, f] : frames_)
        f->release();
    frames_.clear();
}

bool SpriteFrameCache::readSheet(const std::string& plistPath, SheetFile& sheet) const {
    if (!g_sheetReader) return false;
    if (g_sheetReader(plistPath, sheet)) return true;
    if (!sheet.error.empty()) warn("sheet: %s: %s", plistPath.c_str(), sheet.error.c_str());
    return false;
}

bool SpriteFrameCache::addFrames(const SheetFile& sheet, const std::string& plistPath) {
    std::vector<Texture2D*> pages;
    for (const std::string& path : sheet.texturePaths) {
        Texture2D* texture = TextureCache::instance().getTextureForKey(path);
        if (!texture) {
            warn("sheet: %s: texture %s cannot be read", plistPath.c_str(), path.c_str());
            return false;
        }
        texture->setScale(sheet.scale);
        pages.push_back(texture);
    }
    for (const SheetFile::Frame& f : sheet.frames) {
        Texture2D* texture = f.page < pages.size() ? pages[f.page] : nullptr;
        bool inside = texture && f.size.width > 0 && f.size.height > 0;
        for (const FramePiece& p : f.pieces) {
            if (!inside) break;
            const Rect& r = p.texture;
            inside = r.size.width > 0 && r.size.height > 0 && r.minX() >= 0 && r.minY() >= 0 &&
                     r.maxX() <= float(texture->width()) && r.maxY() <= float(texture->height()) &&
                     p.offset.x >= 0 && p.offset.y >= 0 && p.offset.x + r.size.width <= f.size.width &&
                     p.offset.y + r.size.height <= f.size.height;
        }
        if (!inside) {
            warn("sheet: %s: frame %s lies outside its texture", plistPath.c_str(), f.name.c_str());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithPieces(texture, f.size, f.pieces, f.units);
        if (!f.hit.empty()) {
            std::vector<Rect> hit;
            const float height = frame->getOriginalSize().height;
            for (const Rect& h : f.hit)
                hit.emplace_back(h.origin.x, height - h.maxY(), h.size.width, h.size.height);
            frame->setHitRects(std::move(hit));
        }
        addSpriteFrame(frame, f.name);
    }
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    SheetFile sheet;
    if (!readSheet(plistPath, sheet)) return false;
    for (const std::string& path : sheet.texturePaths)
        TextureCache::instance().addImage(path, sheet.textureAlpha, sheet.textureChecks);
    return addFrames(sheet, plistPath);
}

std::vector<LoadJob> SpriteFrameCache::addSpriteFramesJobs(const std::string& plistPath) {
    auto sheet = std::make_shared<SheetFile>();
    if (!readSheet(plistPath, *sheet)) return {};
    std::vector<LoadJob> jobs;
    for (const std::string& path : sheet->texturePaths)
        jobs.push_back(TextureCache::instance().addImageJob(path, sheet->textureAlpha, sheet->textureChecks));
    // Commits run in the order the jobs were added: every page is in the cache by then.
    jobs.push_back({{}, [this, sheet, plistPath] { addFrames(*sheet, plistPath); }});
    return jobs;
}

} // namespace eng
