#pragma once
// Which renderer draws an SDL window's frames (as RendererChoice.h asks: SdlGpuRenderer on SDL's
// accelerated renderer, or our software renderer), and which of SDL's renderers shows them.
// Our frames are shown through the accelerated renderer on real
// hardware; where its GL is a software rasteriser (Mesa's llvmpipe, say), or there is no
// accelerated renderer, they are shown through the window's own surface with no SDL renderer at
// all (SdlSurfacePresenter), which keeps the window's pixels and sends only what changed, instead
// of compositing the whole window on the CPU at every present.
#include "engine/render/sdl/SdlGpuRenderer.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

struct WindowDrawing {
    SDL_Renderer* presenter = nullptr;   // the window's; null when the surface shows the frames
    bool surface = false;                // the window's own surface shows our frames
    std::unique_ptr<SdlGpuRenderer> gpu; // null: our software renderer draws the frames
};

// A reason is written to stderr when a GPU renderer was asked for and cannot be had; error is
// set when the window can show nothing at all.
WindowDrawing chooseWindowDrawing(SDL_Window* window, std::string& error);

} // namespace eng
