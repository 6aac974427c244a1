#include "engine/render/RendererChoice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

RendererAsk rendererAskedFor() {
    const char* v = std::getenv("MUSIC_TOY_RENDERER");
    if (!v || !*v || std::strcmp(v, "auto") == 0) return RendererAsk::Auto;
    if (std::strcmp(v, "software") == 0) return RendererAsk::Software;
    if (std::strcmp(v, "gpu") == 0) return RendererAsk::Gpu;
    std::fprintf(stderr, "music-toy: MUSIC_TOY_RENDERER=%s is none of auto, software, gpu; using auto\n", v);
    return RendererAsk::Auto;
}

} // namespace eng
