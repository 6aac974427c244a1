#include "engine/backends/sdl/SdlRendererChoice.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng {

namespace {

enum class Choice { Auto, Software, Gpu };

Choice askedFor() {
    const char* v = std::getenv("MUSIC_TOY_RENDERER");
    if (!v || !*v || std::strcmp(v, "auto") == 0) return Choice::Auto;
    if (std::strcmp(v, "software") == 0) return Choice::Software;
    if (std::strcmp(v, "gpu") == 0) return Choice::Gpu;
    std::fprintf(stderr, "music-toy: MUSIC_TOY_RENDERER=%s is none of auto, software, gpu; using auto\n", v);
    return Choice::Auto;
}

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

} // namespace

std::unique_ptr<SdlGpuRenderer> chooseGpuRenderer(SDL_Renderer* renderer) {
    Choice choice = askedFor();
    if (choice == Choice::Software || !renderer) return nullptr;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED) ||
        std::strcmp(info.name, "software") == 0) {
        if (choice == Choice::Gpu)
            std::fprintf(stderr, "music-toy: no accelerated renderer (%s); drawing in software\n",
                         info.name ? info.name : SDL_GetError());
        return nullptr;
    }
    if (choice == Choice::Auto && !onGraphicsHardware(info)) return nullptr;
    return std::make_unique<SdlGpuRenderer>(renderer);
}

} // namespace eng
