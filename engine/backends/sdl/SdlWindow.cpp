#include "engine/backends/sdl/SdlWindow.h"

#include "engine/backends/FingerIds.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/GLView.h"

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

class SdlWindow final : public DesktopWindow {
public:
    ~SdlWindow() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool open(const std::string& title, int width, int height, std::string& error) {
        // Touches arrive as finger events; the mouse is read as itself, never as a finger.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = SDL_GetError();
            return false;
        }
        videoStarted_ = true;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        // The GPU only scales and shows the finished frame; without one SDL's own software
        // renderer does the copy.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = SDL_GetError();
            return false;
        }
        return true;
    }

    void poll(const GLView& view, FrameInput& input) override {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(e, view, input);
    }

    void wait(int milliseconds) override { SDL_WaitEventTimeout(nullptr, milliseconds); }

    void present(const SoftwareRenderer& frame) override {
        if (frame.width() <= 0 || frame.height() <= 0) return;
        if (!texture_ || textureWidth_ != frame.width() || textureHeight_ != frame.height()) {
            if (texture_) SDL_DestroyTexture(texture_);
            // RGBA32 is byte order R, G, B, A whatever the machine's endianness: the framebuffer's.
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                         frame.width(), frame.height());
            if (!texture_) return;
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
            textureWidth_ = frame.width();
            textureHeight_ = frame.height();
        }
        SDL_UpdateTexture(texture_, nullptr, frame.framebuffer(), int(frame.pitch()));
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

private:
    Vec2 fingerPixel(float nx, float ny) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return Vec2(nx * float(w), ny * float(h));
    }

    void handle(const SDL_Event& e, const GLView& view, FrameInput& input) {
        switch (e.type) {
        case SDL_QUIT:
            input.quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                input.quit = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                input.toBackground = true;
                input.toForeground = false;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                input.toForeground = true;
                input.toBackground = false;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                input.resized = true;
                input.width = e.window.data1;
                input.height = e.window.data2;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // A mouse press that will never see its release here.
                if (mouseDown_) {
                    mouseDown_ = false;
                    int x = 0, y = 0;
                    SDL_GetMouseState(&x, &y);
                    input.touches.cancel(FingerIds::kMouseId, view.windowToDesign(Vec2(float(x), float(y))));
                }
                break;
            default:
                break;
            }
            break;
        case SDL_FINGERDOWN: {
            int id = fingers_.acquire(e.tfinger.touchId, e.tfinger.fingerId);
            input.touches.down(id, view.windowToDesign(fingerPixel(e.tfinger.x, e.tfinger.y)));
            break;
        }
        case SDL_FINGERMOTION: {
            int id = fingers_.find(e.tfinger.touchId, e.tfinger.fingerId);
            if (id >= 0) input.touches.move(id, view.windowToDesign(fingerPixel(e.tfinger.x, e.tfinger.y)));
            break;
        }
        case SDL_FINGERUP: {
            int id = fingers_.release(e.tfinger.touchId, e.tfinger.fingerId);
            if (id >= 0) input.touches.up(id, view.windowToDesign(fingerPixel(e.tfinger.x, e.tfinger.y)));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_)
                break;
            mouseDown_ = true;
            input.touches.down(FingerIds::kMouseId,
                               view.windowToDesign(Vec2(float(e.button.x), float(e.button.y))));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            input.touches.move(FingerIds::kMouseId,
                               view.windowToDesign(Vec2(float(e.motion.x), float(e.motion.y))));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            input.touches.up(FingerIds::kMouseId,
                             view.windowToDesign(Vec2(float(e.button.x), float(e.button.y))));
            break;
        case SDL_KEYDOWN:
            // A held key is one press: auto-repeat never reaches the toy.
            if (!e.key.repeat)
                input.keys.push_back({keyCodeOf(e.key.keysym.sym), true, int(e.key.keysym.scancode)});
            break;
        case SDL_KEYUP:
            input.keys.push_back({keyCodeOf(e.key.keysym.sym), false, int(e.key.keysym.scancode)});
            break;
        default:
            break;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    FingerIds fingers_;
    bool mouseDown_ = false;
    bool videoStarted_ = false;
};

} // namespace

std::unique_ptr<DesktopWindow> openSdlWindow(const std::string& title, int width, int height,
                                             std::string& error) {
    auto window = std::make_unique<SdlWindow>();
    if (!window->open(title, width, height, error)) return nullptr;
    return window;
}

} // namespace eng
