#pragma once
// What changed between two frames of the software renderer. A frame is its list of quads (each
// with its texture version and view transform); where two lists agree at the start and at the
// end, those quads cover their pixels in the same order with the same values in both frames, so
// only the boxes of the quads in between, old and new, can differ. Everything else keeps the
// pixels it had.
#include "engine/math/Geometry.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace eng::swr {

// Pixels [x0, x1) x [y0, y1) of the framebuffer.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
    bool overlaps(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    PixelRect united(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

// One quad as drawn: enough to tell whether two frames drew the same thing there.
struct DrawnQuad {
    Quad quad;
    AffineTransform view;
    uint64_t texture = 0; // Texture2D::id(): per texture and per pixel update; 0 for none
    PixelRect box;        // every pixel whose centre the quad may cover
    bool sameDrawing(const DrawnQuad& o) const;
};

// The pixel box of a quad in design space under a view, clipped to the framebuffer.
PixelRect quadBox(const Quad& q, const AffineTransform& view, int width, int height);

// The boxes where frame `now` may differ from frame `before` (same size and clear colour),
// disjoint; empty when both drew the same. `unchanged`, if given, receives how many quads at the
// start of both lists are the same.
std::vector<PixelRect> damageBetween(const std::vector<DrawnQuad>& before, const std::vector<DrawnQuad>& now,
                                     size_t* unchanged = nullptr);

// Merges overlapping rectangles until none overlap (a pixel must be redrawn exactly once); past
// maxRects the lot becomes one bounding box.
void makeDisjoint(std::vector<PixelRect>& rects, size_t maxRects = 32);

} // namespace eng::swr
