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

// The GL driver's own name, when SDL draws through GL: "llvmpipe (LLVM 15...)" for Mesa's software GL.
std::string glRendererName(const SDL_RendererInfo& info) {
    if (std::strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

bool isSoftwareGl(const std::string& name) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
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
    if (choice == Choice::Auto && isSoftwareGl(glRendererName(info))) return nullptr;
    return std::make_unique<SdlGpuRenderer>(renderer);
}

} // namespace eng
