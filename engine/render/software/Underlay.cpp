#include "engine/render/software/Underlay.h"

#include <algorithm>
#include <cstring>

namespace eng::swr {

size_t Underlay::begin(size_t unchanged, int width, int height) {
    if (width != width_ || height != height_) {
        forget();
        width_ = width;
        height_ = height;
        tilesX_ = (width + kTile - 1) / kTile;
        tilesY_ = (height + kTile - 1) / kTile;
        pixels_.release();
    }
    // One of the kept quads changed, or quads came or went among them (so the first quads_ of
    // this frame are not those kept): what was kept is of no use. Then, and with nothing kept
    // yet, the longest unchanged start is the most useful to keep.
    if (unchanged < quads_ || !anyValid_) {
        forget();
        quads_ = unchanged;
    }
    if (quads_ > 0 && pixels_.empty()) {
        pixels_.allocate(size_t(tilesX_) * size_t(tilesY_) * kTile * kTile);
        valid_.assign(size_t(tilesX_) * size_t(tilesY_), 0);
    }
    return quads_;
}

void Underlay::forget() {
    std::fill(valid_.begin(), valid_.end(), 0);
    anyValid_ = false;
    quads_ = 0;
}

PixelRect Underlay::aligned(const PixelRect& r) const {
    return {r.x0 / kTile * kTile, r.y0 / kTile * kTile, std::min(width_, (r.x1 + kTile - 1) / kTile * kTile),
            std::min(height_, (r.y1 + kTile - 1) / kTile * kTile)};
}

bool Underlay::holds(const PixelRect& r) const {
    if (quads_ == 0 || !anyValid_ || r.empty()) return false;
    for (int ty = r.y0 / kTile; ty < (r.y1 + kTile - 1) / kTile; ++ty)
        for (int tx = r.x0 / kTile; tx < (r.x1 + kTile - 1) / kTile; ++tx)
            if (!valid_[size_t(ty) * size_t(tilesX_) + size_t(tx)]) return false;
    return true;
}

void Underlay::keep(const PixelRect& r) {
    if (quads_ == 0 || r.empty()) return;
    // Only tiles the rectangle covers whole (the last ones may end at the picture's edge).
    const int tx0 = (r.x0 + kTile - 1) / kTile, ty0 = (r.y0 + kTile - 1) / kTile;
    const int tx1 = r.x1 == width_ ? tilesX_ : r.x1 / kTile, ty1 = r.y1 == height_ ? tilesY_ : r.y1 / kTile;
    for (int ty = ty0; ty < ty1; ++ty)
        for (int tx = tx0; tx < tx1; ++tx) {
            valid_[size_t(ty) * size_t(tilesX_) + size_t(tx)] = 1;
            anyValid_ = true;
        }
}

template <typename Copy> void Underlay::eachTileRow(const PixelRect& r, int y0, int y1, Copy copy) {
    for (int y = y0; y < y1; ++y) {
        const size_t tileRow = size_t(y / kTile) * size_t(tilesX_), inTile = size_t(y % kTile) * kTile;
        for (int x = r.x0; x < r.x1;) {
            const int n = std::min(kTile - x % kTile, r.x1 - x);
            uint32_t* kept =
                pixels_.data() + (tileRow + size_t(x / kTile)) * kTile * kTile + inTile + size_t(x % kTile);
            copy(size_t(y) * size_t(width_) + size_t(x), kept, size_t(n) * sizeof(uint32_t));
            x += n;
        }
    }
}

void Underlay::save(const PixelRect& r, int y0, int y1, const uint32_t* picture) {
    eachTileRow(r, y0, y1,
                [&](size_t at, uint32_t* kept, size_t bytes) { std::memcpy(kept, picture + at, bytes); });
}

void Underlay::restore(const PixelRect& r, int y0, int y1, uint32_t* picture) {
    eachTileRow(r, y0, y1,
                [&](size_t at, uint32_t* kept, size_t bytes) { std::memcpy(picture + at, kept, bytes); });
}

} // namespace eng::swr
