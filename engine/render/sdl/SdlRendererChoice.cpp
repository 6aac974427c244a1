#include "engine/render/sdl/SdlRendererChoice.h"

#include "engine/render/RendererChoice.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace eng {

namespace {

// The GL driver's own name, when SDL draws through GL: "llvmpipe (LLVM 15...)" for Mesa's
// software GL; empty when it cannot be asked.
std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Real graphics hardware, as far as can be told: a GL that names itself and is none of the
// software rasterisers. A GL that cannot be asked counts as software: ours is the safe choice.
bool onGraphicsHardware(const SDL_RendererInfo& info) {
    if (std::strncmp(info.name, "opengl", 6) != 0) return true; // Direct3D, Metal: hardware
    std::string name = glRendererName();
    if (name.empty()) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (name.find(soft) != std::string::npos) return false;
    return true;
}

// On Linux a GL that reaches graphics hardware does so through a device node (DRM's, or the
// NVIDIA driver's); with neither, any GL is a software rasteriser, and making a GL renderer only
// to find that out costs tens of milliseconds of the start.
bool surelySoftwareGl() {
#ifdef __linux__
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return false;
    }
    return !std::filesystem::exists("/dev/nvidia0", ec);
#else
    return false;
#endif
}

// No SDL renderer: the window's own pixels show our frames (not a texture of an accelerated
// renderer, which SDL would otherwise put behind the window's surface). Where the window has no
// surface either, any renderer SDL can make shows them through a texture.
void showInSurface(SDL_Window* window, WindowDrawing& d, std::string& error) {
    if (d.presenter) SDL_DestroyRenderer(d.presenter);
    d.presenter = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    d.surface = SDL_GetWindowSurface(window) != nullptr;
    if (d.surface) return;
    d.presenter = SDL_CreateRenderer(window, -1, 0);
    if (!d.presenter) error = SDL_GetError();
}

} // namespace

WindowDrawing chooseWindowDrawing(SDL_Window* window, std::string& error) {
    const RendererAsk choice = rendererAskedFor();
    WindowDrawing d;
    if (choice != RendererAsk::Gpu && surelySoftwareGl()) {
        showInSurface(window, d, error); // what a software GL would have led to, without making it
        return d;
    }
    d.presenter = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info{};
    const bool accelerated = d.presenter && SDL_GetRendererInfo(d.presenter, &info) == 0 &&
                             (info.flags & SDL_RENDERER_ACCELERATED) &&
                             std::strcmp(info.name, "software") != 0;
    if (!accelerated) {
        if (choice == RendererAsk::Gpu)
            std::fprintf(stderr, "music-toy: no accelerated renderer (%s); drawing in software\n",
                         d.presenter ? info.name : SDL_GetError());
        showInSurface(window, d, error);
        return d;
    }
    const bool hardware = onGraphicsHardware(info);
    if (choice == RendererAsk::Gpu || (choice == RendererAsk::Auto && hardware)) {
        if (info.flags & SDL_RENDERER_TARGETTEXTURE) {
            d.gpu = std::make_unique<SdlGpuRenderer>(d.presenter);
            return d;
        }
        if (choice == RendererAsk::Gpu)
            std::fprintf(stderr, "music-toy: %s cannot draw into textures; drawing in software\n", info.name);
    }
    if (hardware) return d; // the GPU shows our frames for next to nothing
    showInSurface(window, d, error);
    return d;
}

} // namespace eng
