#include "engine/render/sdl/SdlGpuRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/GLView.h"
#include "engine/render/Texture2D.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Multiplies two values of 0 to 255 as fractions, rounded to nearest: 200 and 128 give 25727 /
// 255, which is 100. An alpha of 255 leaves c as it is.
uint8_t times(uint8_t c, uint8_t a) {
    return uint8_t((unsigned(c) * a + 127) / 255);
}

bool sameColour(Color4B a, Color4B b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Draws into a target for as long as it lives, then gives the renderer its old target back.
class DrawingInto {
public:
    // The old target is read in the initialiser list, before the body replaces it.
    DrawingInto(SDL_Renderer* sdl, SDL_Texture* target) : sdl_(sdl), old_(SDL_GetRenderTarget(sdl)) {
        ok_ = SDL_SetRenderTarget(sdl, target) == 0; // also resets the viewport to the whole target
    }
    ~DrawingInto() { SDL_SetRenderTarget(sdl_, old_); }
    bool ok() const { return ok_; }

private:
    SDL_Renderer* sdl_;
    SDL_Texture* old_;
    bool ok_ = false;
};

} // namespace

// The result is source + target * (1 - source alpha), for colour and alpha alike. The source
// factor is one because colours arrive multiplied by alpha: half-transparent white is stored as
// 128 and gives 128 over black, where a factor of source alpha would darken it to 64.
SdlGpuRenderer::SdlGpuRenderer(SDL_Renderer* renderer)
    : sdl_(renderer),
      blendMode_(int(SDL_ComposeCustomBlendMode(
          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD))) {}

SdlGpuRenderer::~SdlGpuRenderer() {
    endRecording();
    for (auto& [texture, up] : uploaded_) {
        if (up.texture) SDL_DestroyTexture(up.texture);
        const_cast<Texture2D*>(texture)->release();
    }
    if (picture_) SDL_DestroyTexture(picture_);
}

// Only notes the size; pictureChanged() makes the picture anew when it no longer matches. With a
// side of 0 nothing is drawn.
void SdlGpuRenderer::resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

void SdlGpuRenderer::forgetPicture(bool texturesLost) {
    shownValid_ = false;
    if (!texturesLost) return;
    for (auto& [texture, up] : uploaded_) {
        if (up.texture) SDL_DestroyTexture(up.texture);
        up.texture = nullptr; // made and uploaded again at next use
    }
    if (picture_) SDL_DestroyTexture(picture_);
    picture_ = nullptr;
}

void SdlGpuRenderer::beginFrame() {
    if (followed_) {
        Size frame = followed_->getFrameSize();
        resize(int(std::lround(frame.width)), int(std::lround(frame.height)));
        view_ = followed_->designToWindow();
    }
    endRecording(); // a frame begun again drops what it had recorded
    // Set after endRecording(), which resets it. A frame ended without beginFrame() is drawn over
    // the old picture and is not used for comparison.
    cleared_ = true;
}

void SdlGpuRenderer::drawQuads(const Texture2D* texture, const Quad* quads, size_t count) {
    if (!quads || count == 0) return;
    if (texture && (texture->width() <= 0 || texture->height() <= 0 ||
                    texture->pixels().size() < size_t(texture->width()) * size_t(texture->height()) * 4))
        return;
    // Only neighbours are joined, to keep the drawing order: quads with textures A, A, B, A become
    // batches of 2, 1 and 1. The texture is retained once per batch, and endRecording() releases
    // it the same way.
    if (batches_.empty() || batches_.back().texture != texture) {
        if (texture) const_cast<Texture2D*>(texture)->retain();
        batches_.push_back(Batch{texture, frame_.size(), 0});
    }
    batches_.back().count += count;
    const uint64_t id = texture ? texture->id() : 0;
    for (size_t q = 0; q < count; ++q)
        frame_.push_back(swr::DrawnQuad{quads[q], view_, id, {}});
}

void SdlGpuRenderer::endFrame() {
    if (pictureChanged()) {
        // Has to come before the swap, because the batches are ranges of frame_.
        drawPicture();
        // This picture is what the next frame is compared with, if it was drawn whole.
        std::swap(frame_, shown_);
        shownValid_ = cleared_;
        shownClear_ = clearColor_;
    }
    endRecording();
    dropUnused();
}

bool SdlGpuRenderer::pictureChanged() {
    if (width_ <= 0 || height_ <= 0) return false;
    int w = 0, h = 0;
    if (!picture_ || SDL_QueryTexture(picture_, nullptr, nullptr, &w, &h) != 0 || w != width_ ||
        h != height_) {
        if (picture_) SDL_DestroyTexture(picture_);
        // RGBA32: bytes R, G, B, A in memory on any machine, as the software framebuffer.
        picture_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (!picture_) {
            warn("gpu: picture %dx%d: %s", width_, height_, SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE); // shown as it is, opaque
        shownValid_ = false;
    }
    const bool comparable = cleared_ && shownValid_ && sameColour(shownClear_, clearColor_);
    // At rest the lists are the same and nothing below is needed.
    if (comparable && frame_.size() == shown_.size() &&
        std::equal(frame_.begin(), frame_.end(), shown_.begin(),
                   [](const swr::DrawnQuad& a, const swr::DrawnQuad& b) { return a.sameDrawing(b); }))
        return false;
    // Boxes for every list that may become the shown one: a quad that leaves the picture damages
    // where it was.
    for (swr::DrawnQuad& d : frame_)
        d.box = swr::quadBox(d.quad, d.view, width_, height_);
    if (!comparable || !swr::damageBetween(shown_, frame_).empty()) return true;
    std::swap(frame_, shown_); // what differs lies outside the picture; compare with this list next
    return false;
}

void SdlGpuRenderer::drawPicture() {
    DrawingInto into(sdl_, picture_);
    if (!into.ok()) {
        warn("gpu: cannot draw into the picture: %s", SDL_GetError());
        return;
    }
    if (cleared_) {
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
        SDL_RenderClear(sdl_);
    }
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BlendMode(blendMode_));
    for (const Batch& b : batches_)
        drawBatch(b);
    SDL_RenderFlush(sdl_);
    damaged_ = true;
    ++picturesDrawn_;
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
        up.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       texture->width(), texture->height());
        if (!up.texture) {
            warn("gpu: texture %dx%d: %s", texture->width(), texture->height(), SDL_GetError());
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

void SdlGpuRenderer::drawBatch(const Batch& batch) {
    SDL_Texture* t = batch.texture ? textureFor(batch.texture) : nullptr;
    // Skipped, as a null texture would make SDL draw the quads as plain coloured areas.
    if (batch.texture && !t) return;
    xy_.clear();
    uv_.clear();
    colours_.clear();
    indices_.clear();
    for (size_t q = batch.first; q < batch.first + batch.count; ++q) {
        const swr::DrawnQuad& d = frame_[q];
        const Vertex* corners[4] = {&d.quad.bl, &d.quad.br, &d.quad.tl, &d.quad.tr};
        // Index of the quad's first vertex, with two floats per vertex: the second quad of a batch
        // starts at 4 and gets the indices 4, 5, 6, 5, 7, 6.
        int base = int(xy_.size() / 2);
        for (const Vertex* v : corners) {
            Vec2 p = d.view.apply(v->pos);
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
    SDL_RenderGeometryRaw(sdl_, t, xy_.data(), int(2 * sizeof(float)),
                          reinterpret_cast<const SDL_Color*>(colours_.data()), 4, uv_.data(),
                          int(2 * sizeof(float)), int(xy_.size() / 2), indices_.data(), int(indices_.size()),
                          int(sizeof(int)));
}

void SdlGpuRenderer::endRecording() {
    for (const Batch& b : batches_)
        if (b.texture) const_cast<Texture2D*>(b.texture)->release();
    batches_.clear();
    frame_.clear();
    cleared_ = false;
}

void SdlGpuRenderer::dropUnused() {
    for (auto it = uploaded_.begin(); it != uploaded_.end();) {
        // Only meaningful after endRecording(): with the batches' references gone, a count of 1 is
        // the one held by this entry.
        if (it->first->getReferenceCount() > 1) {
            ++it;
            continue;
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        const_cast<Texture2D*>(it->first)->release();
        it = uploaded_.erase(it);
    }
}

bool SdlGpuRenderer::readPixels(int x, int y, int w, int h, uint8_t* out, int pitch, std::string* error) {
    if (!picture_) {
        if (error) *error = "no picture has been drawn";
        return false;
    }
    // SDL reads from the current target, so the picture has to be made the target even for
    // reading.
    DrawingInto into(sdl_, picture_);
    const SDL_Rect rect{x, y, w, h};
    if (!into.ok() || SDL_RenderReadPixels(sdl_, &rect, SDL_PIXELFORMAT_RGBA32, out, pitch) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    return true;
}

bool SdlGpuRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba, std::string* error) {
    width = width_;
    height = height_;
    // Sized before reading, four bytes per pixel, so a failed read leaves a buffer of zeros in the
    // full size.
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    return readPixels(0, 0, width, height, rgba.data(), width * 4, error);
}

} // namespace eng
