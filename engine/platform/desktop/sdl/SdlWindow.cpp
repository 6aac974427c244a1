#include "engine/platform/desktop/sdl/SdlWindow.h"

#include "engine/platform/desktop/sdl/SdlGpuPresenter.h"
#include "engine/platform/desktop/sdl/SdlInput.h"
#include "engine/platform/desktop/sdl/SdlLoopWake.h"
#include "engine/platform/desktop/sdl/SdlSurfacePresenter.h"
#include "engine/platform/desktop/sdl/SdlTexturePresenter.h"
#include "engine/platform/desktop/sdl/SdlVideoDriver.h"
#include "engine/platform/desktop/sdl/SdlWindowIdentity.h"
#include "engine/platform/desktop/sdl/X11ConnectionLoss.h"
#include "engine/render/GLView.h"
#include "engine/render/sdl/SdlRendererChoice.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/screen/LetterboxBars.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#ifdef MT_HAVE_X11
#include <X11/Xlib.h>
#endif

#include <string>

namespace eng {

namespace {

// One reference to SDL's video and events, set up as the window needs them. False, with SDL's
// reason, when they cannot start.
bool initSdlVideo(std::string* error) {
    // Touches arrive as finger events; the mouse is read as itself, never as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    prepareSdlVideo();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    if (error) *error = SDL_GetError();
    return false;
}

// The window, its events, and which of three ways shows the frames: the window's own surface
// (no GPU), a streaming texture of an accelerated renderer, or the GPU renderer's own picture.
// What a window whose X server died leaves behind (see ~SdlWindow): kept reachable, never freed.
struct Abandoned {
    SdlGpuRenderer* gpu = nullptr;
    SdlGpuPresenter* gpuPresenter = nullptr;
    SdlTexturePresenter* texturePresenter = nullptr;
} g_abandoned;

class SdlWindow final : public Window {
public:
    ~SdlWindow() override {
        if (windowSystemLost()) {
            // SDL would wait forever for a dead X server's answer to the window's destruction;
            // the process is ending, so everything is left as it is (reachable, not leaked).
            g_abandoned = {gpu_.release(), gpuPresenter_.release(), texturePresenter_.release()};
            return;
        }
        // The presenters' and the GPU renderer's textures belong to the SDL renderer.
        gpuPresenter_.reset();
        texturePresenter_.reset();
        gpu_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool open(const std::string& title, int width, int height, std::string& error) {
        if (!initSdlVideo(&error)) return false;
        videoStarted_ = true;
        if (!sdlVideoDriverShows(error)) return false;
        // The view keeps the launch ratio through every resize; the toy's fitting was made for it.
        ratio_ = Letterbox::launchRatio(width, height);
        letterbox_ = Letterbox::fit(width, height, ratio_);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        dressSdlWindow(window_);
        input_ = std::make_unique<SdlInput>(window_);
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11 && wm.info.x11.display) {
            xConnection_ = ConnectionNumber(wm.info.x11.display);
            xDisplay_ = wm.info.x11.display;
            outliveX11ConnectionLoss(wm.info.x11.display);
        }
        WindowDrawing drawing = chooseWindowDrawing(window_, error);
        renderer_ = drawing.presenter;
        gpu_ = std::move(drawing.gpu);
        if (drawing.surface)
            surface_ = std::make_unique<SdlSurfacePresenter>(window_);
        else if (renderer_)
            texturePresenter_ = std::make_unique<SdlTexturePresenter>(renderer_);
        return renderer_ || surface_;
    }

    Renderer* windowRenderer(const GLView& view) override {
        if (!gpu_) return nullptr;
        gpu_->followView(&view);
        gpuPresenter_ = std::make_unique<SdlGpuPresenter>(renderer_, *gpu_); // present() shows its picture
        return gpu_.get();
    }

    void poll(const GLView& view, FrameInput& input) override {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(e, view, input);
        if (windowSystemLost()) input.quit = input.windowLost = true;
        // The window system takes a new size a little after the resize event: once the drawable
        // has grown or shrunk since the last picture went up, that picture (and its bars) must
        // go up again, even on a screen that does not change.
        int outW = 0, outH = 0;
        drawableSize(outW, outH);
        if (outW != shownOutputW_ || outH != shownOutputH_) input.exposed = surfaceLost_ = true;
    }

    bool mayHaveInput() override {
        // Events already queued (pushed by another thread, say), events Xlib has read already
        // (any call that waits for the X server's reply, as a present does, reads the events
        // before it), or bytes from the X server: one system call instead of a full pump.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
        if (xConnection_ < 0) return true;
#ifdef MT_HAVE_X11
        if (XEventsQueued(static_cast<Display*>(xDisplay_), QueuedAlready) > 0) return true;
#endif
        pollfd fd{xConnection_, POLLIN, 0};
        return ::poll(&fd, 1, 0) != 0;
    }

    bool wait(const GLView& view, FrameInput& input, int milliseconds) override {
        SDL_Event e;
        if (!waitForSdlEvent(e, milliseconds, xConnection_)) return false;
        handle(e, view, input);
        poll(view, input);
        return true;
    }

    Letterbox letterbox() const override {
        return letterbox_;
    }

    void setBetweenPieces(std::function<void()> fn) override {
        betweenPieces_ = std::move(fn);
    }

    void present(const SoftwareRenderer& frame) override {
        if (gpuPresenter_) {
            drawableSize(shownOutputW_, shownOutputH_);
            gpuPresenter_->present(letterbox_);
            return;
        }
        if (frame.width() <= 0 || frame.height() <= 0) return;
        drawableSize(shownOutputW_, shownOutputH_);
        if (surface_) {
            // The surface keeps its pixels; after an expose or a new drawable everything goes up.
            // Between its pieces the loop may poll: an expose or a resize that comes then is
            // kept for the next present, and this one goes on with the box it began with.
            const bool whole = surfaceLost_;
            const Letterbox box = letterbox_;
            surfaceLost_ = false;
            surface_->present(frame, box, whole, betweenPieces_);
        } else {
            texturePresenter_->present(frame, letterbox_);
        }
    }

private:
    void drawableSize(int& w, int& h) const {
        if (renderer_)
            SDL_GetRendererOutputSize(renderer_, &w, &h);
        else
            SDL_GetWindowSizeInPixels(window_, &w, &h);
    }

    void handle(const SDL_Event& e, const GLView& view, FrameInput& input) {
        if (handleSdlWindowKey(window_, e)) return; // F11: the window's, not the toy's
        if (input_->take(e, view, letterbox_, input)) return;
        switch (e.type) {
        case SDL_QUIT:
            input.quit = true;
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e.window.event, e.window.data1, e.window.data2, view, input);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The GPU dropped what it held: the picture is drawn again and shown.
            if (gpu_) gpu_->forgetPicture(e.type == SDL_RENDER_DEVICE_RESET);
            input.exposed = true;
            break;
        default:
            break;
        }
    }

    void handleWindowEvent(uint8_t event, int data1, int data2, const GLView& view, FrameInput& input) {
        switch (event) {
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
        case SDL_WINDOWEVENT_EXPOSED:
            input.exposed = surfaceLost_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            letterbox_ = Letterbox::fit(data1, data2, ratio_);
            if (gpuPresenter_) gpuPresenter_->forgetEdges(); // the bars may now be at the other sides
            input.resized = true;
            input.width = letterbox_.width;
            input.height = letterbox_.height;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            input_->cancelMousePress(view, letterbox_, input);
            break;
        default:
            break;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlGpuRenderer> gpu_;
    std::unique_ptr<SdlSurfacePresenter> surface_; // shows our frames where no GPU does
    std::unique_ptr<SdlTexturePresenter> texturePresenter_;
    std::unique_ptr<SdlGpuPresenter> gpuPresenter_; // once the GPU draws the frames
    std::unique_ptr<SdlInput> input_;
    bool surfaceLost_ = false;            // an expose or a new drawable: the surface's pixels must all go up
    std::function<void()> betweenPieces_; // the loop's look for input during a long present
    double ratio_ = kWidestViewRatio;
    Letterbox letterbox_;
    int shownOutputW_ = 0, shownOutputH_ = 0; // the drawable's size when the last picture went up
    bool videoStarted_ = false;
    int xConnection_ = -1;     // the X server's socket, where the window is on X11
    void* xDisplay_ = nullptr; // and its Xlib connection
};

} // namespace

void startSdlVideo() {
    // Held to the process's end: SDL must not be asked to stop a window system that may be gone.
    initSdlVideo(nullptr);
}

std::unique_ptr<Window> openSdlWindow(const std::string& title, int width, int height, std::string& error) {
    auto window = std::make_unique<SdlWindow>();
    if (!window->open(title, width, height, error)) return nullptr;
    return window;
}

} // namespace eng
