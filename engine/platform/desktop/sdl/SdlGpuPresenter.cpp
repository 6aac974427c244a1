#include "engine/platform/desktop/sdl/SdlGpuPresenter.h"

#include "engine/render/sdl/SdlGpuRenderer.h"

#include <SDL.h>

namespace eng {

void SdlGpuPresenter::present(const Letterbox& box) {
    SDL_Texture* picture = gpu_.picture();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (picture && !box.fillsScreen()) {
        if (gpu_.hasDamage() || !edgesRead_) edgesRead_ = readEdges(box);
        if (edgesRead_) {
            bars_.update(box, edges_.data(), size_t(edgesWidth_) * 4, edgesWidth_, edgesHeight_);
            barTextures_.draw(box, bars_);
        }
    }
    if (picture) {
        const SDL_Rect view{box.x, box.y, box.width, box.height};
        SDL_RenderCopy(renderer_, picture, nullptr, &view);
    }
    SDL_RenderPresent(renderer_);
    gpu_.clearDamage();
}

// The bars need only the picture's outer pixels on their two sides, not the whole picture:
// those are read back, the first edges' beside the far ones, as a picture kEdge * 2 deep
// that LetterboxBars reads as it reads the software frame.
bool SdlGpuPresenter::readEdges(const Letterbox& box) {
    static constexpr int kEdge = LetterboxBars::kEdgeDepth;
    const int w = gpu_.width(), h = gpu_.height();
    const bool sides = box.barsAtSides();
    const int across = sides ? w : h;
    if (w <= 0 || h <= 0) return false;
    if (across <= 2 * kEdge) { // a sliver of a picture: all of it
        edgesWidth_ = w;
        edgesHeight_ = h;
        edges_.resize(size_t(w) * size_t(h) * 4);
        return gpu_.readPixels(0, 0, w, h, edges_.data(), w * 4);
    }
    edgesWidth_ = sides ? 2 * kEdge : w;
    edgesHeight_ = sides ? h : 2 * kEdge;
    edges_.resize(size_t(edgesWidth_) * size_t(edgesHeight_) * 4);
    const int pitch = edgesWidth_ * 4;
    if (sides)
        return gpu_.readPixels(0, 0, kEdge, h, edges_.data(), pitch) &&
               gpu_.readPixels(w - kEdge, 0, kEdge, h, edges_.data() + kEdge * 4, pitch);
    return gpu_.readPixels(0, 0, w, kEdge, edges_.data(), pitch) &&
           gpu_.readPixels(0, h - kEdge, w, kEdge, edges_.data() + size_t(kEdge) * size_t(pitch), pitch);
}

} // namespace eng
