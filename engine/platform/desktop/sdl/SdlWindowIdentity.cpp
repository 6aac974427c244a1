#include "engine/platform/desktop/sdl/SdlWindowIdentity.h"

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/io/UserDefault.h"

#include <SDL.h>

#include <cstdlib>

namespace eng {

namespace {

constexpr const char* kFullScreenKey = "desktopFullScreen";

WindowIdentity& identity() {
    static WindowIdentity id;
    return id;
}

Uint32 shownId = 0; // the window raiseSdlWindow() raises (by id: gone windows are not found)

void setIcon(SDL_Window* window, const std::string& path) {
    if (path.empty()) return;
    Image image;
    if (!image.initWithImageFile(path)) {
        warn("window icon %s: %s", path.c_str(), image.getError().c_str());
        return;
    }
    // The surface only borrows the pixels; SDL copies them into the window's icon.
    std::vector<uint8_t> pixels(image.getData().begin(), image.getData().end());
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), image.getWidth(), image.getHeight(),
                                                           32, image.getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The desktop's full screen, not a mode change: the window gets the screen's size and the
// letterbox fits the view into it as into any other size.
void setFullScreen(SDL_Window* window, bool on) {
    SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

} // namespace

void setWindowIdentity(WindowIdentity id) {
    identity() = std::move(id);
}

void prepareSdlVideo() {
    // SDL reads the class when its video starts; a class set from outside wins.
    const std::string& cls = identity().windowClass;
    if (cls.empty()) return;
    setenv("SDL_VIDEO_X11_WMCLASS", cls.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", cls.c_str(), 0);
}

void dressSdlWindow(SDL_Window* window) {
    if (!identity().title.empty()) SDL_SetWindowTitle(window, identity().title.c_str());
    setIcon(window, identity().iconPng);
    // The toy's own window only (it has an identity): a test's window ignores the toy's settings.
    if (!identity().windowClass.empty() && UserDefault::getInstance().getBoolForKey(kFullScreenKey, false))
        setFullScreen(window, true);
    shownId = SDL_GetWindowID(window);
}

bool handleSdlWindowKey(SDL_Window* window, const SDL_Event& event) {
    if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) ||
        event.key.keysym.scancode != SDL_SCANCODE_F11)
        return false;
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        const bool on = !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
        setFullScreen(window, on);
        UserDefault& settings = UserDefault::getInstance();
        settings.setBoolForKey(kFullScreenKey, on);
        settings.flush();
    }
    return true;
}

void raiseSdlWindow() {
    SDL_Window* shown = shownId ? SDL_GetWindowFromID(shownId) : nullptr;
    if (!shown) return;
    SDL_ShowWindow(shown);
    if (SDL_GetWindowFlags(shown) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) SDL_RestoreWindow(shown);
    SDL_RaiseWindow(shown);
}

} // namespace eng
