#include "engine/platform/desktop/sdl/SdlBarTextures.h"

#include "engine/platform/desktop/sdl/SdlBarRects.h"

#include <SDL.h>

namespace eng {

SdlBarTextures::~SdlBarTextures() {
    for (SDL_Texture* bar : textures_)
        if (bar) SDL_DestroyTexture(bar);
}

void SdlBarTextures::draw(const Letterbox& box, const LetterboxBars& bars) {
    const bool sides = box.barsAtSides();
    const int length = sides ? box.screenHeight : box.screenWidth;
    if (length_ != length || atSides_ != sides) {
        for (SDL_Texture*& bar : textures_) {
            if (bar) SDL_DestroyTexture(bar);
            bar = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                    sides ? 1 : length, sides ? length : 1);
            if (bar) SDL_SetTextureScaleMode(bar, SDL_ScaleModeNearest);
        }
        length_ = length;
        atSides_ = sides;
    }
    const std::array<SDL_Rect, 2> rects = barRects(box);
    const std::vector<uint8_t>* colours[2] = {&bars.first, &bars.second};
    for (int i = 0; i < 2; ++i) {
        if (!textures_[i] || rects[i].w <= 0 || rects[i].h <= 0) continue;
        SDL_UpdateTexture(textures_[i], nullptr, colours[i]->data(), sides ? 4 : length * 4);
        SDL_RenderCopy(renderer_, textures_[i], nullptr, &rects[i]);
    }
}

} // namespace eng
