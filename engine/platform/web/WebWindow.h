#pragma once
// The page's canvas as the program's window: the page hands over pointer, key and page events as
// they come (they wait here until the next frame takes them), and frames go up on the canvas.
#include "engine/input/FingerIds.h"
#include "engine/platform/Window.h"
#include "engine/screen/LetterboxBars.h"

#include <vector>

namespace eng {

class WebWindow final : public Window {
public:
    enum class Pointer { Down = 0, Move = 1, Up = 2, Cancel = 3 };

    // The canvas's size in device pixels; the view keeps this size's ratio through resizes.
    WebWindow(int width, int height);
    // The one window of the page, while it exists; the page's events go to it.
    static WebWindow* current();
    ~WebWindow() override;

    // From the page, between frames. Canvas pixels, origin top-left. A mouse is one finger
    // (FingerIds::kMouseId); each touch pointer keeps its small id from down to up.
    void pointer(Pointer kind, bool mouse, double pointerId, float x, float y);
    void key(bool pressed, int scancode);
    void resize(int width, int height);
    void visibility(bool hidden);

    void poll(const GLView& view, FrameInput& input) override;
    bool wait(const GLView& view, FrameInput& input, int milliseconds) override;
    bool mayHaveInput() override { return !pending_.empty(); }
    void present(const SoftwareRenderer& frame) override;
    Letterbox letterbox() const override { return letterbox_; }

private:
    struct Pending {
        enum Kind { PointerEvent, Key, Resize, Hidden, Shown } kind;
        Pointer pointer = Pointer::Down;
        bool mouse = false, pressed = false;
        double id = 0;
        float x = 0, y = 0;
        int scancode = 0, width = 0, height = 0;
    };
    void handle(const Pending& e, const GLView& view, FrameInput& input);

    std::vector<Pending> pending_;
    double ratio_;
    Letterbox letterbox_;
    LetterboxBars bars_;
    FingerIds fingers_;
    bool mouseDown_ = false;
    bool wholeFrame_ = true; // after a resize everything goes up, bars included
};

} // namespace eng
