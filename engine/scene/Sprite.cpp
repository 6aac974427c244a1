/*
 * Creates sprites from an image path, a texture or a sprite frame, and draws each one as a single
 * textured quad. The path and texture routes both narrow down to a frame, so they end in
 * setSpriteFrame, which holds a reference to the frame and takes over its original size. Drawing
 * then combines that frame's rectangle with the node's content size.
 */
#include "engine/scene/Sprite.h"

#include "engine/render/Renderer.h"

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
    const Texture2D* tex = frame_->getTexture();
    const Rect& r = frame_->getRect();
    float tw = float(tex->width()), th = float(tex->height());
    // Pixels become texture fractions: x from 32 to 64 in a 128 wide texture gives u from 0.25 to
    // 0.5.
    float u0 = r.minX() / tw, u1 = r.maxX() / tw;
    float v0 = r.minY() / th, v1 = r.maxY() / th; // v0 = top row of the frame
    // Swapping u mirrors the picture while the corners stay put.
    if (flipX_) std::swap(u0, u1);
    const Size& s = getContentSize();
    Color3B c = getColor();
    // Adding 0.5 rounds to nearest, so opacity 0.5 becomes 128; the cast relies on opacity staying
    // within 0 to 1.
    Color4B col{c.r, c.g, c.b, uint8_t(opacity * 255.0f + 0.5f)};
    Quad q;
    q.bl = {m.apply({0, 0}), {u0, v1}, col};
    q.br = {m.apply({s.width, 0}), {u1, v1}, col};
    q.tl = {m.apply({0, s.height}), {u0, v0}, col};
    q.tr = {m.apply({s.width, s.height}), {u1, v0}, col};
    renderer.drawQuads(tex, &q, 1);
}

} // namespace eng
