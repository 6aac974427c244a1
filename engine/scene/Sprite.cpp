#include "engine/scene/Sprite.h"

#include "engine/render/Renderer.h"

#include <vector>

namespace eng {

Sprite* Sprite::create() {
    return createAndInit<Sprite>();
}

Sprite* Sprite::create(const std::string& imagePath) {
    auto* s = new Sprite();
    if (s->initWithFile(imagePath)) {
        s->autorelease();
        return s;
    }
    // The object has not been handed to autorelease yet, so a failed init deletes it directly.
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    if (s->initWithTexture(texture)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    if (s->initWithSpriteFrame(frame)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName(name));
}

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& imagePath) {
    return initWithTexture(TextureCache::instance().addImage(imagePath));
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    // A bare texture becomes a frame covering all of it: 64 by 32 pixels gives Rect(0, 0, 64, 32).
    return initWithSpriteFrame(
        SpriteFrame::create(texture, Rect(0, 0, float(texture->width()), float(texture->height()))));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    init();
    setSpriteFrame(frame);
    return true;
}

Sprite::~Sprite() {
    if (frame_) frame_->release();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Null is ignored, so a sprite that has a frame never loses it this way.
    if (!frame || frame == frame_) return;
    // Retain comes before release, so the new frame is held before the old one is let go.
    frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    setContentSize(frame->getOriginalSize());
}

void Sprite::draw(Renderer& renderer, const AffineTransform& m, float opacity) {
    if (!frame_) return;
    Color3B c = getColor();
    // Reused from frame to frame, so that drawing allocates nothing once warm (main thread only).
    static std::vector<Quad> quads;
    quads.clear();
    const Size& s = getContentSize();
    frame_->appendQuads(m, Rect(0, 0, s.width, s.height), flipX_,
                        Color4B{c.r, c.g, c.b, uint8_t(opacity * 255.0f + 0.5f)}, quads);
    if (!quads.empty()) renderer.drawQuads(frame_->getTexture(), quads.data(), quads.size());
}

} // namespace eng
