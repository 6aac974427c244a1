#include "engine/platform/desktop/sdl/SdlTexturePresenter.h"

#include "engine/render/software/SoftwareRenderer.h"

#include <SDL.h>

namespace eng {

SdlTexturePresenter::~SdlTexturePresenter() {
    if (texture_) SDL_DestroyTexture(texture_);
}

void SdlTexturePresenter::present(const SoftwareRenderer& frame, const Letterbox& box) {
    bool whole = false;
    if (!texture_ || textureWidth_ != frame.width() || textureHeight_ != frame.height()) {
        whole = true;
        if (texture_) SDL_DestroyTexture(texture_);
        // RGBA32 is byte order R, G, B, A whatever the machine's endianness: the framebuffer's.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                     frame.width(), frame.height());
        if (!texture_) return;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureWidth_ = frame.width();
        textureHeight_ = frame.height();
    }
    // Only what changed since the last present goes up; the texture keeps the rest.
    const uint8_t* pixels = frame.framebuffer();
    if (whole) {
        SDL_UpdateTexture(texture_, nullptr, pixels, int(frame.pitch()));
    } else {
        for (const swr::PixelRect& r : frame.damage()) {
            SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            SDL_UpdateTexture(texture_, &rect, pixels + size_t(r.y0) * frame.pitch() + size_t(r.x0) * 4,
                              int(frame.pitch()));
        }
    }
    // An accelerated renderer keeps nothing between presents: the whole window each time.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!box.fillsScreen()) {
        bars_.update(box, frame.framebuffer(), frame.pitch(), frame.width(), frame.height());
        barTextures_.draw(box, bars_);
    }
    // 1:1 in the view's place; only the frame right after a resize, drawn at the old size,
    // is scaled.
    const SDL_Rect view{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &view);
    SDL_RenderPresent(renderer_);
}

} // namespace eng
