#include "engine/render/sdl/SdlGpuRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GLView.h"

#include <SDL.h>

#include <cmath>

namespace eng {

namespace {

uint8_t times(uint8_t c, uint8_t a) {
    return uint8_t((unsigned(c) * a + 127) / 255);
}

} // namespace

SdlGpuRenderer::SdlGpuRenderer(SDL_Renderer* renderer)
    : sdl_(renderer),
      blendMode_(int(SDL_ComposeCustomBlendMode(
          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD))) {}

SdlGpuRenderer::~SdlGpuRenderer() {
    for (auto& [texture, up] : uploaded_) {
        SDL_DestroyTexture(up.texture);
        const_cast<Texture2D*>(texture)->release();
    }
}

void SdlGpuRenderer::beginFrame() {
    if (followed_) {
        view_ = followed_->designToWindow();
        Size frame = followed_->getFrameSize();
        int w = 0, h = 0;
        if (viewport_.width > 0) {
            w = viewport_.width;
            h = viewport_.height;
        } else if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0) {
            w = h = 0;
        }
        if (w > 0 && h > 0 && frame.width > 0 && frame.height > 0 &&
            (float(w) != frame.width || float(h) != frame.height)) {
            // A high-density or not yet resized window: its pixels, the view's fitting.
            float sx = float(w) / frame.width, sy = float(h) / frame.height;
            view_ = AffineTransform{view_.a * sx, view_.b * sy,  view_.c * sx,
                                    view_.d * sy, view_.tx * sx, view_.ty * sy};
        }
    }
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderSetViewport(sdl_, nullptr);
    SDL_RenderClear(sdl_); // the bars beside a letterboxed view too
    if (viewport_.width > 0) {
        SDL_Rect r{viewport_.x, viewport_.y, viewport_.width, viewport_.height};
        SDL_RenderSetViewport(sdl_, &r);
    }
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BlendMode(blendMode_));
}

SDL_Texture* SdlGpuRenderer::textureFor(const Texture2D* texture) {
    auto it = uploaded_.find(texture);
    if (it != uploaded_.end() && it->second.id == texture->id()) return it->second.texture;
    if (it == uploaded_.end()) {
        it = uploaded_.emplace(texture, Uploaded{}).first;
        const_cast<Texture2D*>(texture)->retain();
    }
    Uploaded& up = it->second;
    if (!up.texture || up.width != texture->width() || up.height != texture->height()) {
        if (up.texture) SDL_DestroyTexture(up.texture);
        // RGBA32: bytes R, G, B, A in memory on any machine, as Texture2D keeps them.
        up.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       texture->width(), texture->height());
        if (!up.texture) {
            log("gpu: texture %dx%d: %s", texture->width(), texture->height(), SDL_GetError());
            up.id = texture->id(); // not tried again until its pixels change
            return nullptr;
        }
        SDL_SetTextureBlendMode(up.texture, SDL_BlendMode(blendMode_));
        SDL_SetTextureScaleMode(up.texture, SDL_ScaleModeLinear);
        up.width = texture->width();
        up.height = texture->height();
    }
    SDL_UpdateTexture(up.texture, nullptr, texture->pixels().data(), texture->width() * 4);
    up.id = texture->id();
    return up.texture;
}

void SdlGpuRenderer::drawQuads(const Texture2D* texture, const Quad* quads, size_t count) {
    if (!quads || count == 0) return;
    if (texture && (texture->width() <= 0 || texture->height() <= 0 ||
                    texture->pixels().size() < size_t(texture->width()) * size_t(texture->height()) * 4))
        return;
    if (batchOpen_ && texture != batchTexture_) flush();
    batchTexture_ = texture;
    batchOpen_ = true;
    for (size_t q = 0; q < count; ++q) {
        const Vertex* corners[4] = {&quads[q].bl, &quads[q].br, &quads[q].tl, &quads[q].tr};
        int base = int(xy_.size() / 2);
        for (const Vertex* v : corners) {
            Vec2 p = view_.apply(v->pos);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) p = Vec2(); // a broken quad shows nothing
            xy_.push_back(p.x);
            xy_.push_back(p.y);
            uv_.push_back(v->uv.x);
            uv_.push_back(v->uv.y);
            const Color4B& c = v->color;
            colours_.insert(colours_.end(), {times(c.r, c.a), times(c.g, c.a), times(c.b, c.a), c.a});
        }
        // bl, br, tl and br, tr, tl: the software renderer's split along the same diagonal.
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    }
}

void SdlGpuRenderer::flush() {
    if (batchOpen_ && !indices_.empty()) {
        SDL_Texture* t = batchTexture_ ? textureFor(batchTexture_) : nullptr;
        if (t || !batchTexture_) {
            SDL_RenderGeometryRaw(sdl_, t, xy_.data(), int(2 * sizeof(float)),
                                  reinterpret_cast<const SDL_Color*>(colours_.data()), 4, uv_.data(),
                                  int(2 * sizeof(float)), int(xy_.size() / 2), indices_.data(),
                                  int(indices_.size()), int(sizeof(int)));
        }
    }
    xy_.clear();
    uv_.clear();
    colours_.clear();
    indices_.clear();
    batchOpen_ = false;
    batchTexture_ = nullptr;
}

void SdlGpuRenderer::endFrame() {
    flush();
    SDL_RenderFlush(sdl_);
    dropUnused();
}

void SdlGpuRenderer::dropUnused() {
    for (auto it = uploaded_.begin(); it != uploaded_.end();) {
        if (it->first->getReferenceCount() > 1) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.texture);
        const_cast<Texture2D*>(it->first)->release();
        it = uploaded_.erase(it);
    }
}

bool SdlGpuRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba, std::string* error) {
    flush();
    if (SDL_GetRendererOutputSize(sdl_, &width, &height) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    SDL_Texture* target = SDL_GetRenderTarget(sdl_);
    if (target) SDL_QueryTexture(target, nullptr, nullptr, &width, &height);
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace eng
