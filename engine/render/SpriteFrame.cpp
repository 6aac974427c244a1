#include "engine/render/SpriteFrame.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels) {
    return createAndInit<SpriteFrame>(texture, rectInPixels);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rectInPixels) {
    if (!texture) return false;
    texture_ = texture;
    texture_->retain();
    rect_ = rectInPixels;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

namespace {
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

Texture2D* TextureCache::addImage(const std::string& path) {
    if (Texture2D* t = getTextureForKey(path)) return t;
    if (!g_imageLoader) return nullptr;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!g_imageLoader(path, w, h, rgba)) return nullptr;
    Texture2D* t = Texture2D::createWithPixels(w, h, std::move(rgba));
    if (!t) return nullptr;
    t->setPath(path);
    addTexture(path, t);
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture) return;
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

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    return g_sheetReader && g_sheetReader(plistPath, *this);
}

} // namespace eng
