#pragma once
// Turns SDL's mouse, touchscreen and keyboard events into the frame's input, in design space
// through the view's place in the window: the mouse is one more finger, touchscreen fingers get
// small stable ids, a finger or click that starts in a bar touches nothing, and a held key is
// one press (auto-repeat never reaches the toy).
#include "engine/input/FingerIds.h"
#include "engine/input/FrameInput.h"
#include "engine/screen/Letterbox.h"

union SDL_Event;
struct SDL_Window;

namespace eng {

class GLView;

class SdlInput {
public:
    explicit SdlInput(SDL_Window* window) : window_(window) {}
    // False when the event is none of the input's (a window event, say).
    bool take(const SDL_Event& e, const GLView& view, const Letterbox& box, FrameInput& input);
    // The window lost the focus: a mouse press that will never see its release here.
    void cancelMousePress(const GLView& view, const Letterbox& box, FrameInput& input);

private:
    Vec2 fingerPixel(float nx, float ny) const;

    SDL_Window* window_;
    FingerIds fingers_;
    bool mouseDown_ = false;
};

} // namespace eng
