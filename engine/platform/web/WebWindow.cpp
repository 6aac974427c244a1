#include "engine/platform/web/WebWindow.h"

#include "engine/events/Scancode.h"
#include "engine/render/GLView.h"
#include "engine/render/software/SoftwareRenderer.h"

#include <emscripten.h>

// The canvas side of a present: the page copies the rectangle out of the heap (an ImageData may
// not look into memory that grows) and puts it in the view's place.
EM_JS(void, mt_page_put_frame,
      (const uint8_t* pixels, int pitch, int frameW, int frameH, int atX, int atY, int x0, int y0, int x1,
       int y1),
      { Module.page.putFrame(pixels, pitch, frameW, frameH, atX, atY, x0, y0, x1, y1); });
// One bar as a strip of colours (one pixel per row or column) stretched over its rectangle.
EM_JS(void, mt_page_put_bar, (const uint8_t* colours, int length, int sides, int x, int y, int w, int h),
      { Module.page.putBar(colours, length, sides, x, y, w, h); });

namespace eng {

namespace {
WebWindow* g_window = nullptr;
}

WebWindow::WebWindow(int width, int height)
    : ratio_(Letterbox::launchRatio(width, height)), letterbox_(Letterbox::fit(width, height, ratio_)) {
    g_window = this;
}

WebWindow::~WebWindow() {
    if (g_window == this) g_window = nullptr;
}

WebWindow* WebWindow::current() {
    return g_window;
}

void WebWindow::pointer(Pointer kind, bool mouse, double pointerId, float x, float y) {
    Pending e{Pending::PointerEvent};
    e.pointer = kind;
    e.mouse = mouse;
    e.id = pointerId;
    e.x = x;
    e.y = y;
    pending_.push_back(e);
}

void WebWindow::key(bool pressed, int scancode) {
    Pending e{Pending::Key};
    e.pressed = pressed;
    e.scancode = scancode;
    pending_.push_back(e);
}

void WebWindow::resize(int width, int height) {
    Pending e{Pending::Resize};
    e.width = width;
    e.height = height;
    pending_.push_back(e);
}

void WebWindow::visibility(bool hidden) {
    pending_.push_back(Pending{hidden ? Pending::Hidden : Pending::Shown});
}

void WebWindow::poll(const GLView& view, FrameInput& input) {
    std::vector<Pending> events;
    events.swap(pending_);
    for (const Pending& e : events)
        handle(e, view, input);
}

bool WebWindow::wait(const GLView& view, FrameInput& input, int) {
    // The page never blocks: whatever came is taken, and the browser calls again later.
    const bool any = !pending_.empty();
    poll(view, input);
    return any;
}

void WebWindow::handle(const Pending& e, const GLView& view, FrameInput& input) {
    auto design = [&](float x, float y) { return view.windowToDesign(letterbox_.toView(Vec2(x, y))); };
    switch (e.kind) {
    case Pending::Resize:
        letterbox_ = Letterbox::fit(e.width, e.height, ratio_);
        wholeFrame_ = true;
        input.resized = input.exposed = true;
        input.width = letterbox_.width;
        input.height = letterbox_.height;
        break;
    case Pending::Hidden:
        input.toBackground = true;
        input.toForeground = false;
        break;
    case Pending::Shown:
        input.toForeground = true;
        input.toBackground = false;
        wholeFrame_ = input.exposed = true;
        break;
    case Pending::Key:
        input.keys.push_back({scancode::keyCodeOf(e.scancode), e.pressed, e.scancode});
        break;
    case Pending::PointerEvent: {
        const Vec2 at = design(e.x, e.y);
        if (e.mouse) {
            if (e.pointer == Pointer::Down) {
                // A click in a bar touches nothing.
                if (mouseDown_ || !letterbox_.contains(Vec2(e.x, e.y))) break;
                mouseDown_ = true;
                input.touches.down(FingerIds::kMouseId, at);
            } else if (mouseDown_) {
                if (e.pointer == Pointer::Move) {
                    input.touches.move(FingerIds::kMouseId, at);
                    break;
                }
                mouseDown_ = false;
                if (e.pointer == Pointer::Up)
                    input.touches.up(FingerIds::kMouseId, at);
                else
                    input.touches.cancel(FingerIds::kMouseId, at);
            }
            break;
        }
        const auto finger = int64_t(e.id);
        switch (e.pointer) {
        case Pointer::Down:
            // A finger that lands in a bar touches nothing, now or when it moves on.
            if (letterbox_.contains(Vec2(e.x, e.y))) input.touches.down(fingers_.acquire(1, finger), at);
            break;
        case Pointer::Move:
            if (const int id = fingers_.find(1, finger); id >= 0) input.touches.move(id, at);
            break;
        case Pointer::Up:
            if (const int id = fingers_.release(1, finger); id >= 0) input.touches.up(id, at);
            break;
        case Pointer::Cancel:
            if (const int id = fingers_.release(1, finger); id >= 0) input.touches.cancel(id, at);
            break;
        }
        break;
    }
    }
}

void WebWindow::present(const SoftwareRenderer& frame) {
    if (frame.width() <= 0 || frame.height() <= 0) return;
    const uint8_t* pixels = frame.framebuffer();
    const int pitch = int(frame.pitch());
    auto put = [&](int x0, int y0, int x1, int y1) {
        mt_page_put_frame(pixels, pitch, frame.width(), frame.height(), letterbox_.x, letterbox_.y, x0, y0,
                          x1, y1);
    };
    if (wholeFrame_) {
        put(0, 0, frame.width(), frame.height());
    } else {
        for (const swr::PixelRect& r : frame.damage())
            put(r.x0, r.y0, r.x1, r.y1);
    }
    if (!letterbox_.fillsScreen()) {
        bars_.update(letterbox_, pixels, frame.pitch(), frame.width(), frame.height());
        const bool sides = letterbox_.barsAtSides();
        const Letterbox& b = letterbox_;
        const int length = sides ? b.screenHeight : b.screenWidth;
        if (sides) {
            mt_page_put_bar(bars_.first.data(), length, 1, 0, 0, b.x, b.screenHeight);
            mt_page_put_bar(bars_.second.data(), length, 1, b.x + b.width, 0, b.screenWidth - b.x - b.width,
                            b.screenHeight);
        } else {
            mt_page_put_bar(bars_.first.data(), length, 0, 0, 0, b.screenWidth, b.y);
            mt_page_put_bar(bars_.second.data(), length, 0, 0, b.y + b.height, b.screenWidth,
                            b.screenHeight - b.y - b.height);
        }
    }
    wholeFrame_ = false;
}

} // namespace eng
