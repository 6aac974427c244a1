#pragma once
// The bars beside a letterboxed view through an SDL renderer: each bar a one-pixel strip of
// colours stretched across the bar, without filtering.
#include "engine/screen/Letterbox.h"
#include "engine/screen/LetterboxBars.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class SdlBarTextures {
public:
    explicit SdlBarTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SdlBarTextures();
    SdlBarTextures(const SdlBarTextures&) = delete;
    SdlBarTextures& operator=(const SdlBarTextures&) = delete;

    void draw(const Letterbox& box, const LetterboxBars& bars);

private:
    SDL_Renderer* renderer_;
    SDL_Texture* textures_[2] = {nullptr, nullptr};
    int length_ = 0;
    bool atSides_ = false;
};

} // namespace eng
