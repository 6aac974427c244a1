#pragma once
// Where a key's picture is drawn, as a few rectangles: the key answers a tap inside any of them
// rather than anywhere in its frame, whose transparent margins and corners (round drums, a
// slanted handle) would otherwise sound.
#include "ImageFiles.h"

#include <vector>

namespace art {

// In design units from the frame's top-left corner (the sheet's pixels divided by its scale).
struct HitRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Design units. The frame is cut into bands of kHitBand rows; in each band every run of columns
// that holds a drawn pixel (runs closer than two margins are one) becomes a rectangle over the
// rows drawn in it, grown by kHitMargin and clipped to the frame. A point inside lies at most
// kHitBand + kHitMargin above or below a drawn pixel and kHitMargin beside one (under 20 units),
// and every drawn pixel is inside.
constexpr int kHitBand = 12;
constexpr int kHitMargin = 6;
// A pixel counts as drawn from this alpha on: faint glows and shadows do not.
constexpr int kHitAlpha = 64;

// The raster has `scaleX` and `scaleY` pixels per design unit.
std::vector<HitRect> hitRects(const RgbaImage& frame, float scaleX, float scaleY);

} // namespace art
