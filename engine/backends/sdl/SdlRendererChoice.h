#pragma once
// Which renderer draws a window's frames. MUSIC_TOY_RENDERER chooses: "software" (our CPU
// renderer, shown through a streaming texture), "gpu" (SdlGpuRenderer on SDL's accelerated
// renderer, whatever its driver, even a software GL), or "auto" / unset: the GPU when SDL's
// renderer runs on real graphics hardware, the software renderer otherwise (a software GL such
// as Mesa's llvmpipe is slower than ours).
#include "engine/render/sdl/SdlGpuRenderer.h"

#include <memory>

namespace eng {

// Null when the frames are to be drawn in software; a reason is written to stderr when a GPU
// renderer was asked for and cannot be had.
std::unique_ptr<SdlGpuRenderer> chooseGpuRenderer(SDL_Renderer* renderer);

} // namespace eng
