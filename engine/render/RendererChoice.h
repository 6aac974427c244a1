#pragma once
// Which renderer a platform's window should draw with, as asked for by MUSIC_TOY_RENDERER:
// "software" (our CPU renderer), "gpu" (the platform's GPU renderer, even on a software GL), or
// "auto" / unset: the GPU on real graphics hardware, the software renderer otherwise. A backend
// (render/sdl/SdlRendererChoice for the desktop) turns this into the renderer it makes.
namespace eng {

enum class RendererAsk { Auto, Software, Gpu };

// Reads the setting; an unknown value is reported on stderr and taken as Auto.
RendererAsk rendererAskedFor();

} // namespace eng
