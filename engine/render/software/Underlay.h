#pragma once
// What the first quads of a frame drew, kept from one frame to the next. Where only quads late in
// the drawing order change (a pulsing button over a still background), a redraw copies back the
// pixels below them instead of drawing every layer again. The kept pixels are valid per tile of
// 16 x 16 pixels; a tile becomes valid once a redraw has drawn it there, and all are forgotten
// when one of the first quads changes (or quads come or go among them).
#include "engine/render/software/Damage.h"
#include "engine/render/software/ZeroPages.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::swr {

class Underlay {
public:
    static constexpr int kTile = 16;

    // A frame that redraws parts of the picture, whose first `unchanged` quads are those of the
    // last frame: how many first quads the kept pixels stand for from now on (0: none, so every
    // quad is drawn as usual).
    size_t begin(size_t unchanged, int width, int height);

    // Whole frames, new sizes and other clears: nothing kept is of use any more.
    void forget();
    size_t quads() const { return quads_; }

    // r grown to whole tiles, inside the picture.
    PixelRect aligned(const PixelRect& r) const;
    // Every tile of a tile-aligned rectangle holds the first quads' pixels.
    bool holds(const PixelRect& r) const;
    // The rectangle's pixels were copied in (after its first quads were drawn).
    void keep(const PixelRect& r);
    // Rows y0 .. y1 of r copied between the picture (of the width begin() was given) and the
    // kept pixels, which are stored tile by tile, so that keeping a few tiles writes only a few
    // pages.
    void save(const PixelRect& r, int y0, int y1, const uint32_t* picture);
    void restore(const PixelRect& r, int y0, int y1, uint32_t* picture);

private:
    template <typename Copy> void eachTileRow(const PixelRect& r, int y0, int y1, Copy copy);
    ZeroPages pixels_;           // only the pages of tiles kept are ever written
    std::vector<uint8_t> valid_; // per tile
    int width_ = 0, height_ = 0, tilesX_ = 0, tilesY_ = 0;
    size_t quads_ = 0;
    bool anyValid_ = false;
};

} // namespace eng::swr
