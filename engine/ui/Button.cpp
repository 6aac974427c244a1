#include "engine/ui/Button.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace eng::ui {

SpriteFrame* loadWidgetFrame(const std::string& name, TextureResType type) {
    if (type == TextureResType::PLIST) return SpriteFrameCache::instance().getSpriteFrameByName(name);
    Texture2D* tex = TextureCache::instance().addImage(name);
    if (!tex) return nullptr;
    return SpriteFrame::create(tex, Rect(0, 0, float(tex->width()), float(tex->height())));
}

Button* Button::create() {
    return createAndInit<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    Button* b = create();
    if (b) b->loadTextures(normal, pressed, disabled, type);
    return b;
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

Button::~Button() {
    for (SpriteFrame*& f : frames_)
        if (f) f->release();
}

void Button::setFrame(int slot, SpriteFrame* frame) {
    // Retain comes before release: if the same frame is set again and the slot held its last
    // reference, the other order would destroy it.
    if (frame) frame->retain();
    if (frames_[slot]) frames_[slot]->release();
    frames_[slot] = frame;
}

namespace {
SpriteFrame* findFrame(const std::string& name, TextureResType type) {
    SpriteFrame* f = loadWidgetFrame(name, type);
    if (!f)
        std::fprintf(stderr, "Button: %s \"%s\" not found\n",
                     type == TextureResType::PLIST ? "sprite frame" : "image", name.c_str());
    return f;
}
} // namespace

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    if (name.empty()) return;
    // A name that is not found still goes to setFrame as null, so it clears the image that was
    // there. The content size then stays as it was.
    SpriteFrame* f = findFrame(name, type);
    setFrame(0, f);
    if (f && !fitted_) setContentSize(f->getOriginalSize());
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    if (!name.empty()) setFrame(1, findFrame(name, type));
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    if (!name.empty()) setFrame(2, findFrame(name, type));
}

Button::State Button::getState() const {
    if (!isEnabled()) return State::DISABLED;
    return isHighlighted() ? State::PRESSED : State::NORMAL;
}

SpriteFrame* Button::getDisplayedFrame() const {
    // The enumerators' order must match the slots: NORMAL 0, PRESSED 1, DISABLED 2.
    SpriteFrame* f = frames_[int(getState())];
    return f ? f : frames_[0];
}

void Button::draw(Renderer& renderer, const AffineTransform& m, float opacity) {
    SpriteFrame* frame = getDisplayedFrame();
    if (!frame) return;
    // Each image keeps its own size, centred on the button.
    const Size& s = getContentSize();
    float w = frame->getOriginalSize().width, h = frame->getOriginalSize().height;
    if (fitted_ && w > 0 && h > 0) {
        const float fit = std::min(s.width / w, s.height / h);
        w *= fit;
        h *= fit;
    } else if (frame == frames_[0]) {
        w = s.width;
        h = s.height;
    }
    float x0 = (s.width - w) / 2, y0 = (s.height - h) / 2;
    Color3B c = getColor();
    Color4B col{c.r, c.g, c.b, uint8_t(opacity * 255.0f + 0.5f)};
    static std::vector<Quad> quads; // reused: drawing allocates nothing once warm (main thread only)
    quads.clear();
    frame->appendQuads(m, Rect(x0, y0, w, h), false, col, quads);
    if (!quads.empty()) renderer.drawQuads(frame->getTexture(), quads.data(), quads.size());
}

} // namespace eng::ui
