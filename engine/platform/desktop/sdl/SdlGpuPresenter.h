#pragma once
// Shows what the GPU renderer drew: its picture in the view's place, between bars made from its
// edges. Nothing is drawn again here: the picture keeps what the last changed frame drew.
#include "engine/platform/desktop/sdl/SdlBarTextures.h"
#include "engine/screen/Letterbox.h"
#include "engine/screen/LetterboxBars.h"

#include <cstdint>
#include <vector>

struct SDL_Renderer;

namespace eng {

class SdlGpuRenderer;

class SdlGpuPresenter {
public:
    SdlGpuPresenter(SDL_Renderer* renderer, SdlGpuRenderer& gpu)
        : renderer_(renderer), gpu_(gpu), barTextures_(renderer) {}
    void present(const Letterbox& box);
    // The bars may now be at the other sides: their edges are read again.
    void forgetEdges() { edgesRead_ = false; }

private:
    bool readEdges(const Letterbox& box);

    SDL_Renderer* renderer_;
    SdlGpuRenderer& gpu_;
    LetterboxBars bars_;
    SdlBarTextures barTextures_;
    std::vector<uint8_t> edges_; // the picture's outer pixels
    int edgesWidth_ = 0, edgesHeight_ = 0;
    bool edgesRead_ = false;
};

} // namespace eng
