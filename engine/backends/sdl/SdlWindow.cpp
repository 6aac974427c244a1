#include "engine/backends/sdl/SdlWindow.h"

#include "engine/backends/BarFingers.h"
#include "engine/backends/FingerIds.h"
#include "engine/backends/LetterboxBars.h"
#include "engine/backends/sdl/SdlBarRects.h"
#include "engine/backends/sdl/SdlLoopWake.h"
#include "engine/backends/sdl/SdlRendererChoice.h"
#include "engine/backends/sdl/SdlSurfacePresenter.h"
#include "engine/backends/sdl/SdlVideoDriver.h"
#include "engine/backends/sdl/X11ConnectionLoss.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/GLView.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <string>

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

SdlGpuRenderer* g_abandonedGpu = nullptr; // a dead X server's window's (see ~SdlWindow)

class SdlWindow final : public DesktopWindow {
public:
    ~SdlWindow() override {
        if (windowSystemLost()) {
            // SDL would wait forever for a dead X server's answer to the window's destruction;
            // the process is ending, so everything is left as it is (reachable, not leaked).
            g_abandonedGpu = gpu_.release();
            return;
        }
        gpu_.reset(); // its textures belong to the SDL renderer
        if (texture_) SDL_DestroyTexture(texture_);
        for (SDL_Texture* bar : barTextures_)
            if (bar) SDL_DestroyTexture(bar);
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
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11 && wm.info.x11.display) {
            xConnection_ = ConnectionNumber(wm.info.x11.display);
            outliveX11ConnectionLoss(wm.info.x11.display);
        }
        WindowDrawing drawing = chooseWindowDrawing(window_, error);
        renderer_ = drawing.presenter;
        gpu_ = std::move(drawing.gpu);
        if (drawing.surface) surface_ = std::make_unique<SdlSurfacePresenter>(window_);
        return renderer_ || surface_;
    }

    Renderer* windowRenderer(const GLView& view) override {
        if (!gpu_) return nullptr;
        gpu_->followView(&view);
        gpuDraws_ = true; // from now on present() shows what it drew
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
        // Events already queued (pushed by another thread, say), or bytes from the X server: one
        // system call instead of a full pump of SDL's events.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
        if (xConnection_ < 0) return true;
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

    Letterbox letterbox() const override { return letterbox_; }

    void present(const SoftwareRenderer& frame) override {
        if (gpuDraws_) {
            presentPicture();
            return;
        }
        if (frame.width() <= 0 || frame.height() <= 0) return;
        if (surface_) {
            // The surface keeps its pixels; after an expose or a new drawable everything goes up.
            surface_->present(frame, letterbox_, surfaceLost_);
            drawableSize(shownOutputW_, shownOutputH_);
            surfaceLost_ = false;
            return;
        }
        bool whole = false;
        if (!texture_ || textureWidth_ != frame.width() || textureHeight_ != frame.height()) {
            whole = true;
            if (texture_) SDL_DestroyTexture(texture_);
            // RGBA32 is byte order R, G, B, A whatever the machine's endianness: the framebuffer's.
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                         frame.width(), frame.height());
            if (!texture_) return;
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
            textureWidth_ = frame.width();
            textureHeight_ = frame.height();
        }
        // Only what changed since the last present goes up; the texture keeps the rest.
        const uint8_t* pixels = frame.framebuffer();
        if (whole) {
            SDL_UpdateTexture(texture_, nullptr, pixels, int(frame.pitch()));
        } else {
            for (const swr::PixelRect& r : frame.damage()) {
                SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
                SDL_UpdateTexture(texture_, &rect, pixels + size_t(r.y0) * frame.pitch() + size_t(r.x0) * 4,
                                  int(frame.pitch()));
            }
        }
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        shownOutputW_ = outW;
        shownOutputH_ = outH;
        // An accelerated renderer keeps nothing between presents: the whole window each time.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (!letterbox_.fillsScreen()) {
            bars_.update(letterbox_, frame.framebuffer(), frame.pitch(), frame.width(), frame.height());
            drawBars();
        }
        // 1:1 in the view's place; only the frame right after a resize, drawn at the old size,
        // is scaled.
        const SDL_Rect view{letterbox_.x, letterbox_.y, letterbox_.width, letterbox_.height};
        SDL_RenderCopy(renderer_, texture_, nullptr, &view);
        SDL_RenderPresent(renderer_);
    }

private:
    void drawableSize(int& w, int& h) const {
        if (renderer_)
            SDL_GetRendererOutputSize(renderer_, &w, &h);
        else
            SDL_GetWindowSizeInPixels(window_, &w, &h);
    }

    // The GPU's picture in the view's place, between bars made from its edges. Nothing is drawn
    // again here: the picture keeps what the last changed frame drew.
    void presentPicture() {
        SDL_GetRendererOutputSize(renderer_, &shownOutputW_, &shownOutputH_);
        SDL_Texture* picture = gpu_->picture();
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (picture && !letterbox_.fillsScreen()) {
            if (gpu_->hasDamage() || !edgesRead_) edgesRead_ = readEdges();
            if (edgesRead_) {
                bars_.update(letterbox_, edges_.data(), size_t(edgesWidth_) * 4, edgesWidth_, edgesHeight_);
                drawBars();
            }
        }
        if (picture) {
            const SDL_Rect view{letterbox_.x, letterbox_.y, letterbox_.width, letterbox_.height};
            SDL_RenderCopy(renderer_, picture, nullptr, &view);
        }
        SDL_RenderPresent(renderer_);
        gpu_->clearDamage();
    }

    // The bars need only the picture's outer pixels on their two sides, not the whole picture:
    // those are read back, the first edges' beside the far ones, as a picture kEdge * 2 deep
    // that LetterboxBars reads as it reads the software frame.
    bool readEdges() {
        static constexpr int kEdge = LetterboxBars::kEdgeDepth;
        const int w = gpu_->width(), h = gpu_->height();
        const bool sides = letterbox_.barsAtSides();
        const int across = sides ? w : h;
        if (w <= 0 || h <= 0) return false;
        if (across <= 2 * kEdge) { // a sliver of a picture: all of it
            edgesWidth_ = w;
            edgesHeight_ = h;
            edges_.resize(size_t(w) * size_t(h) * 4);
            return gpu_->readPixels(0, 0, w, h, edges_.data(), w * 4);
        }
        edgesWidth_ = sides ? 2 * kEdge : w;
        edgesHeight_ = sides ? h : 2 * kEdge;
        edges_.resize(size_t(edgesWidth_) * size_t(edgesHeight_) * 4);
        const int pitch = edgesWidth_ * 4;
        if (sides)
            return gpu_->readPixels(0, 0, kEdge, h, edges_.data(), pitch) &&
                   gpu_->readPixels(w - kEdge, 0, kEdge, h, edges_.data() + kEdge * 4, pitch);
        return gpu_->readPixels(0, 0, w, kEdge, edges_.data(), pitch) &&
               gpu_->readPixels(0, h - kEdge, w, kEdge, edges_.data() + size_t(kEdge) * size_t(pitch), pitch);
    }

    // Each bar is a one-pixel strip of colours stretched across the bar, without filtering.
    void drawBars() {
        const bool sides = letterbox_.barsAtSides();
        const int length = sides ? letterbox_.screenHeight : letterbox_.screenWidth;
        if (barLength_ != length || barsAtSides_ != sides) {
            for (SDL_Texture*& bar : barTextures_) {
                if (bar) SDL_DestroyTexture(bar);
                bar = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                        sides ? 1 : length, sides ? length : 1);
                if (bar) SDL_SetTextureScaleMode(bar, SDL_ScaleModeNearest);
            }
            barLength_ = length;
            barsAtSides_ = sides;
        }
        const std::array<SDL_Rect, 2> rects = barRects(letterbox_);
        const std::vector<uint8_t>* colours[2] = {&bars_.first, &bars_.second};
        for (int i = 0; i < 2; ++i) {
            if (!barTextures_[i] || rects[i].w <= 0 || rects[i].h <= 0) continue;
            SDL_UpdateTexture(barTextures_[i], nullptr, colours[i]->data(), sides ? 4 : length * 4);
            SDL_RenderCopy(renderer_, barTextures_[i], nullptr, &rects[i]);
        }
    }

    // A window pixel in design space, through the view's place in the window.
    static Vec2 toDesign(const GLView& view, const Letterbox& box, Vec2 windowPixel) {
        return view.windowToDesign(box.toView(windowPixel));
    }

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
            case SDL_WINDOWEVENT_EXPOSED:
                input.exposed = surfaceLost_ = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                letterbox_ = Letterbox::fit(e.window.data1, e.window.data2, ratio_);
                edgesRead_ = false; // the bars may now be at the other sides
                input.resized = true;
                input.width = letterbox_.width;
                input.height = letterbox_.height;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // A mouse press that will never see its release here.
                if (mouseDown_) {
                    mouseDown_ = false;
                    int x = 0, y = 0;
                    SDL_GetMouseState(&x, &y);
                    input.touches.cancel(FingerIds::kMouseId,
                                         toDesign(view, letterbox_, Vec2(float(x), float(y))));
                }
                break;
            default:
                break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The GPU dropped what it held: the picture is drawn again and shown.
            if (gpu_) gpu_->forgetPicture(e.type == SDL_RENDER_DEVICE_RESET);
            input.exposed = true;
            break;
        case SDL_FINGERDOWN: {
            // A finger that lands in a bar touches nothing, now or when it moves on.
            const Vec2 at = fingerPixel(e.tfinger.x, e.tfinger.y);
            if (!BarFingers::lands(letterbox_, at)) break;
            int id = fingers_.acquire(e.tfinger.touchId, e.tfinger.fingerId);
            input.touches.down(id, toDesign(view, letterbox_, at));
            break;
        }
        case SDL_FINGERMOTION: {
            int id = fingers_.find(e.tfinger.touchId, e.tfinger.fingerId);
            if (id >= 0)
                input.touches.move(id, toDesign(view, letterbox_, fingerPixel(e.tfinger.x, e.tfinger.y)));
            break;
        }
        case SDL_FINGERUP: {
            int id = fingers_.release(e.tfinger.touchId, e.tfinger.fingerId);
            if (id >= 0)
                input.touches.up(id, toDesign(view, letterbox_, fingerPixel(e.tfinger.x, e.tfinger.y)));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_)
                break;
            if (!BarFingers::lands(letterbox_, Vec2(float(e.button.x), float(e.button.y)))) break; // in a bar
            mouseDown_ = true;
            input.touches.down(FingerIds::kMouseId,
                               toDesign(view, letterbox_, Vec2(float(e.button.x), float(e.button.y))));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            input.touches.move(FingerIds::kMouseId,
                               toDesign(view, letterbox_, Vec2(float(e.motion.x), float(e.motion.y))));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            input.touches.up(FingerIds::kMouseId,
                             toDesign(view, letterbox_, Vec2(float(e.button.x), float(e.button.y))));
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
    std::unique_ptr<SdlGpuRenderer> gpu_;
    std::unique_ptr<SdlSurfacePresenter> surface_; // shows our frames where no GPU does
    bool surfaceLost_ = false; // an expose or a new drawable: the surface's pixels must all go up
    bool gpuDraws_ = false;
    int textureWidth_ = 0, textureHeight_ = 0;
    SDL_Texture* barTextures_[2] = {nullptr, nullptr};
    int barLength_ = 0;
    bool barsAtSides_ = false;
    LetterboxBars bars_;
    std::vector<uint8_t> edges_; // the GPU picture's outer pixels (readEdges)
    int edgesWidth_ = 0, edgesHeight_ = 0;
    bool edgesRead_ = false;
    double ratio_ = kWidestViewRatio;
    Letterbox letterbox_;
    int shownOutputW_ = 0, shownOutputH_ = 0; // the drawable's size when the last picture went up
    FingerIds fingers_;
    bool mouseDown_ = false;
    bool videoStarted_ = false;
    int xConnection_ = -1; // the X server's socket, where the window is on X11
};

} // namespace

std::unique_ptr<DesktopWindow> openSdlWindow(const std::string& title, int width, int height,
                                             std::string& error) {
    auto window = std::make_unique<SdlWindow>();
    if (!window->open(title, width, height, error)) return nullptr;
    return window;
}

} // namespace eng
