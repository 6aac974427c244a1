#pragma once
// The software renderer's pieces: a quad set up as one or two convex shapes (outline edges,
// texture and colour maps, kind of span), and how a shape's rows become spans. Set-up happens
// once per frame for every quad; drawing a row depends on the shape alone, so any band may
// draw any row of it.
#include "engine/render/software/Spans.h"

#include <algorithm>
#include <cstdint>

namespace eng {
class Texture2D;
}

namespace eng::swr {

class VisibleBoxes;
struct VisibleMemo;

inline uint8_t toByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// A corner in framebuffer pixels, with its texture coordinates (0..1) and premultiplied colour.
struct Vert {
    float x, y, u, v;
    float r, g, b, a; // premultiplied, 0..255
};

// value(x, y) = dx * x + dy * y + c, fitted through three vertices.
struct Plane {
    float dx = 0, dy = 0, c = 0;
    float at(float x, float y) const { return dx * x + dy * y + c; }
};

struct Edge {
    float x0, y0, slope;
    bool left; // bounds the span from the left (the inside is at larger x)
};

// Rows whose pixel centres a shape covers, [begin, end).
struct RowRange {
    int begin = 0, end = 0;
};

// One convex piece of a quad, ready to rasterise: its edges, its maps and its span kind.
struct Shape {
    Edge edges[8]; // the outline's, then those of a trimmed part when there is one
    int edgeCount = 0, outlineEdges = 0;
    SpanKind kind = SpanKind::SolidOpaque;
    bool textured = false, uniform = true;
    SpanSetup base;
    Plane pu, pv, pc[4];
};

// Fits a convex outline's maps; false when it covers no pixel centre (rows then stay empty).
// trim, when given, is a quad around every pixel that can show something: the pixels drawn are
// the outline's that also lie in it (a superset of trim would do as well, so its own rounding
// needs no care: the outline's edges alone decide the pixels at the outline).
bool setUpConvex(Shape& sh, RowRange& rows, const Texture2D* texture, const Vert* v, int n, bool uniformColor,
                 int height, const Vert* trim = nullptr);

// Draws rows [rowBegin, rowEnd) of a shape into a framebuffer of the given width, only columns
// [columnBegin, columnEnd) of them. Every pixel is worked out from the maps alone, so it comes out
// the same whichever band or clip draws it. Returns the number of pixels drawn.
int64_t drawRows(const Shape& sh, int rowBegin, int rowEnd, uint32_t* pixels, int width, int columnBegin = 0,
                 int columnEnd = 1 << 30);

enum class Trim { Whole, Part, Nothing };

// A quad (written to out) around the part of a textured parallelogram (bl, br, tr, tl) whose
// pixels can read a non-zero texel: every pixel outside it would have blended four transparent
// texels, which changes nothing. Whole: no smaller quad; Nothing: no pixel can show anything.
Trim trimToVisible(const Vert* v, const Texture2D& tex, VisibleBoxes& boxes, VisibleMemo& memo, Vert* out);

} // namespace eng::swr
