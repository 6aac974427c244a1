#pragma once
// Shows the software renderer's frames through an SDL renderer (the accelerated one on real
// graphics hardware): a streaming texture that takes only the frame's damage, drawn 1:1 in the
// view's place between the bars.
#include "engine/platform/desktop/sdl/SdlBarTextures.h"
#include "engine/screen/Letterbox.h"
#include "engine/screen/LetterboxBars.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class SoftwareRenderer;

class SdlTexturePresenter {
public:
    explicit SdlTexturePresenter(SDL_Renderer* renderer) : renderer_(renderer), barTextures_(renderer) {}
    ~SdlTexturePresenter();
    SdlTexturePresenter(const SdlTexturePresenter&) = delete;
    SdlTexturePresenter& operator=(const SdlTexturePresenter&) = delete;

    void present(const SoftwareRenderer& frame, const Letterbox& box);

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    LetterboxBars bars_;
    SdlBarTextures barTextures_;
};

} // namespace eng
