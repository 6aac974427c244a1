#include "engine/platform/desktop/sdl/SdlInput.h"

#include "engine/render/GLView.h"
#include "engine/screen/BarFingers.h"

#include <SDL.h>

namespace eng {

namespace {

KeyCode keyCodeOf(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        return KeyCode::KEY_BACK;
    case SDLK_SPACE:
        return KeyCode::KEY_SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::KEY_ENTER;
    default:
        return KeyCode::KEY_OTHER;
    }
}

// A window pixel in design space, through the view's place in the window.
Vec2 toDesign(const GLView& view, const Letterbox& box, Vec2 windowPixel) {
    return view.windowToDesign(box.toView(windowPixel));
}

} // namespace

Vec2 SdlInput::fingerPixel(float nx, float ny) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Vec2(nx * float(w), ny * float(h));
}

void SdlInput::cancelMousePress(const GLView& view, const Letterbox& box, FrameInput& input) {
    if (!mouseDown_) return;
    mouseDown_ = false;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    input.touches.cancel(FingerIds::kMouseId, toDesign(view, box, Vec2(float(x), float(y))));
}

bool SdlInput::take(const SDL_Event& e, const GLView& view, const Letterbox& box, FrameInput& input) {
    switch (e.type) {
    case SDL_FINGERDOWN: {
        // A finger that lands in a bar touches nothing, now or when it moves on.
        const Vec2 at = fingerPixel(e.tfinger.x, e.tfinger.y);
        if (!BarFingers::lands(box, at)) break;
        int id = fingers_.acquire(e.tfinger.touchId, e.tfinger.fingerId);
        input.touches.down(id, toDesign(view, box, at));
        break;
    }
    case SDL_FINGERMOTION: {
        int id = fingers_.find(e.tfinger.touchId, e.tfinger.fingerId);
        if (id >= 0) input.touches.move(id, toDesign(view, box, fingerPixel(e.tfinger.x, e.tfinger.y)));
        break;
    }
    case SDL_FINGERUP: {
        int id = fingers_.release(e.tfinger.touchId, e.tfinger.fingerId);
        if (id >= 0) input.touches.up(id, toDesign(view, box, fingerPixel(e.tfinger.x, e.tfinger.y)));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
        if (!BarFingers::lands(box, Vec2(float(e.button.x), float(e.button.y)))) break; // a click in a bar
        mouseDown_ = true;
        input.touches.down(FingerIds::kMouseId,
                           toDesign(view, box, Vec2(float(e.button.x), float(e.button.y))));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        input.touches.move(FingerIds::kMouseId,
                           toDesign(view, box, Vec2(float(e.motion.x), float(e.motion.y))));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        input.touches.up(FingerIds::kMouseId,
                         toDesign(view, box, Vec2(float(e.button.x), float(e.button.y))));
        break;
    case SDL_KEYDOWN:
        if (!e.key.repeat)
            input.keys.push_back({keyCodeOf(e.key.keysym.sym), true, int(e.key.keysym.scancode)});
        break;
    case SDL_KEYUP:
        input.keys.push_back({keyCodeOf(e.key.keysym.sym), false, int(e.key.keysym.scancode)});
        break;
    default:
        return false;
    }
    return true;
}

} // namespace eng
