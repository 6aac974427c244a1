#pragma once
// What nodes draw into. Positions are in world (design) space; the backend maps them to pixels
// through the view's fitting. Textures hold premultiplied RGBA; vertex colours are straight
// tint and alpha, applied as (rgb * a, a) so semi-transparent art blends correctly.
#include "engine/math/Geometry.h"

#include <cstddef>

namespace eng {

class Texture2D;

struct Vertex {
    Vec2 pos; // world space
    Vec2 uv;  // 0..1, v = 0 at the top row of the texture
    Color4B color;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
    Vertex bl, br, tl, tr;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame() {}
    virtual void endFrame() {}
    // A null texture draws the quads in their vertex colours only.
    virtual void drawQuads(const Texture2D* texture, const Quad* quads, size_t count) = 0;
    // Whether the frames drawn since the picture was last shown changed it, so that a window
    // need not show a frame that looks like the last. One that cannot tell says yes.
    virtual bool hasDamage() const { return true; }
};

// Counts what was drawn; tests and the headless twin use it when no pixels are needed.
class CountingRenderer : public Renderer {
public:
    void drawQuads(const Texture2D*, const Quad*, size_t count) override {
        quads += count;
        ++batches;
    }
    size_t quads = 0, batches = 0;
};

} // namespace eng
