#include "engine/render/GLView.h"

#include <algorithm>

namespace eng {

namespace {
Size& defaultFrameSize() {
    static Size s{960, 640};
    return s;
}
} // namespace

void GLView::setDefaultFrameSize(Size s) {
    defaultFrameSize() = s;
}

Size GLView::getDefaultFrameSize() {
    return defaultFrameSize();
}

GLView* GLView::create(const std::string& name) {
    return createAndInit<GLView>(name, defaultFrameSize());
}

GLView* GLView::createWithFrameSize(const std::string& name, Size frame) {
    return createAndInit<GLView>(name, frame);
}

bool GLView::init(const std::string& name, Size frame) {
    name_ = name;
    frame_ = frame;
    recompute();
    return true;
}

GLView::ContextAttributes& GLView::attributes() {
    static ContextAttributes a;
    return a;
}

void GLView::setFrameSize(Size s) {
    frame_ = s;
    recompute();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    design_ = Size(width, height);
    recompute();
}

void GLView::recompute() {
    if (design_.width <= 0 || design_.height <= 0 || frame_.width <= 0 || frame_.height <= 0) {
        scale_ = 1;
        offset_ = {};
        return;
    }
    scale_ = std::max(frame_.width / design_.width, frame_.height / design_.height);
    offset_ = Vec2((frame_.width - design_.width * scale_) * 0.5f,
                   (frame_.height - design_.height * scale_) * 0.5f);
}

Vec2 GLView::getVisibleOrigin() const {
    return Vec2(-offset_.x / scale_, -offset_.y / scale_);
}

Size GLView::getVisibleSize() const {
    return Size(frame_.width / scale_, frame_.height / scale_);
}

Vec2 GLView::windowToDesign(Vec2 pixel) const {
    float yUp = frame_.height - pixel.y;
    return Vec2((pixel.x - offset_.x) / scale_, (yUp - offset_.y) / scale_);
}

AffineTransform GLView::designToWindow() const {
    // x' = s*x + ox ; y' = H - (s*y + oy)
    return AffineTransform{scale_, 0, 0, -scale_, offset_.x, frame_.height - offset_.y};
}

} // namespace eng
