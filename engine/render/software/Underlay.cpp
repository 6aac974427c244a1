#include "engine/render/software/Underlay.h"

#include <algorithm>

namespace eng::swr {

size_t Underlay::begin(size_t unchanged, int width, int height) {
    if (width != width_ || height != height_) {
        forget();
        width_ = width;
        height_ = height;
        tilesX_ = (width + kTile - 1) / kTile;
        tilesY_ = (height + kTile - 1) / kTile;
        pixels_.clear();
        pixels_.shrink_to_fit();
    }
    // One of the kept quads changed, or quads came or went among them (so the first quads_ of
    // this frame are not those kept): what was kept is of no use. Then, and with nothing kept
    // yet, the longest unchanged start is the most useful to keep.
    if (unchanged < quads_ || !anyValid_) {
        forget();
        quads_ = unchanged;
    }
    if (quads_ > 0 && pixels_.empty()) {
        pixels_.resize(size_t(width_) * size_t(height_));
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

} // namespace eng::swr
