#include "engine/render/SoftwareRenderer.h"

#include "engine/render/SoftwareRendererSpans.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GLView.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace eng {

static_assert(std::endian::native == std::endian::little, "pixels are packed as little-endian RGBA words");

using namespace swr;

namespace {

uint8_t toByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

bool finite(float v) {
    return std::isfinite(v);
}

// value(x, y) = dx * x + dy * y + c, fitted through three vertices.
struct Plane {
    float dx = 0, dy = 0, c = 0;
    float at(float x, float y) const { return dx * x + dy * y + c; }
};

Plane fitPlane(float x0, float y0, float a0, float x1, float y1, float a1, float x2, float y2, float a2,
               float invDet) {
    Plane p;
    p.dx = ((a1 - a0) * (y2 - y0) - (a2 - a0) * (y1 - y0)) * invDet;
    p.dy = ((a2 - a0) * (x1 - x0) - (a1 - a0) * (x2 - x0)) * invDet;
    p.c = a0 - p.dx * x0 - p.dy * y0;
    return p;
}

// 16.16 fixed point, kept far from int32 overflow whatever the input.
int32_t toFixed(float v) {
    return int32_t(std::lrint(std::clamp(v, -30000.0f, 30000.0f) * 65536.0f));
}

struct Edge {
    float x0, y0, slope;
    bool left; // bounds the span from the left (the inside is at larger x)
};

} // namespace

void SoftwareRenderer::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        pixels_.assign(size_t(width) * size_t(height), 0);
    }
    clear(clearColor_);
}

void SoftwareRenderer::clear(Color4B c) {
    float a = c.a / 255.0f;
    uint32_t packed = pack(toByte(c.r * a), toByte(c.g * a), toByte(c.b * a), c.a);
    std::fill(pixels_.begin(), pixels_.end(), packed);
}

void SoftwareRenderer::beginFrame() {
    if (followed_) {
        Size frame = followed_->getFrameSize();
        int w = int(std::lround(frame.width)), h = int(std::lround(frame.height));
        if (w != width_ || h != height_) resize(w, h);
        view_ = followed_->designToWindow();
    }
    clear(clearColor_);
}

Color4B SoftwareRenderer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B{0, 0, 0, 0};
    uint32_t p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
    return Color4B{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}

void SoftwareRenderer::drawQuads(const Texture2D* texture, const Quad* quads, size_t count) {
    if (!quads || pixels_.empty()) return;
    if (texture && (texture->width() <= 0 || texture->height() <= 0 ||
                    texture->pixels().size() < size_t(texture->width()) * size_t(texture->height()) * 4))
        return;
    for (size_t i = 0; i < count; ++i)
        drawQuad(texture, quads[i]);
}

void SoftwareRenderer::drawQuad(const Texture2D* texture, const Quad& q) {
    const Vertex* src[4] = {&q.bl, &q.br, &q.tr, &q.tl}; // around the outline
    Vert v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = view_.apply(src[i]->pos);
        const Color4B& c = src[i]->color;
        float a = c.a / 255.0f;
        v[i] = Vert{p.x, p.y, src[i]->uv.x, src[i]->uv.y, c.r * a, c.g * a, c.b * a, float(c.a)};
        if (!finite(p.x) || !finite(p.y) || !finite(v[i].u) || !finite(v[i].v)) return;
    }
    if (q.bl.color.a == 0 && q.br.color.a == 0 && q.tl.color.a == 0 && q.tr.color.a == 0) return;

    bool uniform = q.bl.color == q.br.color && q.bl.color == q.tl.color && q.bl.color == q.tr.color;
    // One affine map covers the whole quad when it is a parallelogram in both position and uv
    // (every sprite and particle); anything else is drawn as two triangles.
    const Vert &bl = v[0], &br = v[1], &tr = v[2], &tl = v[3];
    bool parallelogram =
        std::fabs(bl.x + tr.x - br.x - tl.x) < 0.01f && std::fabs(bl.y + tr.y - br.y - tl.y) < 0.01f &&
        std::fabs(bl.u + tr.u - br.u - tl.u) < 1e-5f && std::fabs(bl.v + tr.v - br.v - tl.v) < 1e-5f;
    if (parallelogram && uniform) {
        fillConvex(texture, v, 4, true);
        return;
    }
    Vert a[3] = {bl, br, tl};
    Vert b[3] = {br, tr, tl};
    fillConvex(texture, a, 3, uniform);
    fillConvex(texture, b, 3, uniform);
}

void SoftwareRenderer::fillConvex(const Texture2D* texture, const Vert* v, int n, bool uniformColor) {
    float area2 = 0;
    for (int i = 0; i < n; ++i) {
        const Vert &p = v[i], &q = v[(i + 1) % n];
        area2 += p.x * q.y - q.x * p.y;
    }
    if (std::fabs(area2) < 1e-6f) return;

    Edge edges[4];
    int edgeCount = 0;
    float ymin = v[0].y, ymax = v[0].y;
    for (int i = 0; i < n; ++i) {
        const Vert &p = v[i], &q = v[(i + 1) % n];
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
        if (p.y == q.y) continue; // horizontal edges are the row range's own limits
        // Endpoints in a fixed order, so two triangles sharing this edge get identical spans.
        const Vert& lo = p.y < q.y ? p : q;
        const Vert& hi = p.y < q.y ? q : p;
        edges[edgeCount++] = Edge{lo.x, lo.y, (hi.x - lo.x) / (hi.y - lo.y), (q.y - p.y) * area2 < 0};
    }

    // Pixel rows whose centre lies in [ymin, ymax).
    int rowBegin = int(std::ceil(std::clamp(ymin, -1.0f, float(height_) + 1) - 0.5f));
    int rowEnd = int(std::ceil(std::clamp(ymax, -1.0f, float(height_) + 1) - 0.5f));
    rowBegin = std::max(rowBegin, 0);
    rowEnd = std::min(rowEnd, height_);
    if (rowBegin >= rowEnd) return;

    const Vert &p0 = v[0], &p1 = v[1], &p2 = v[n - 1];
    float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::fabs(det) < 1e-9f) return;
    float invDet = 1.0f / det;
    auto plane = [&](float Vert::*field, float scale, float bias) {
        return fitPlane(p0.x, p0.y, p0.*field * scale + bias, p1.x, p1.y, p1.*field * scale + bias, p2.x,
                        p2.y, p2.*field * scale + bias, invDet);
    };

    SpanSetup s;
    Plane pu, pv;
    if (texture) {
        s.texels = texture->pixels().data();
        s.texWidth = texture->width();
        s.texHeight = texture->height();
        // Texel centres sit at half-integers: a 1:1 quad at whole pixels copies texels exactly.
        pu = plane(&Vert::u, float(s.texWidth), -0.5f);
        pv = plane(&Vert::v, float(s.texHeight), -0.5f);
        s.du = toFixed(pu.dx);
        s.dv = toFixed(pv.dx);
    }
    Plane pc[4];
    SpanKind kind;
    if (uniformColor) {
        s.tint = pack(toByte(p0.r), toByte(p0.g), toByte(p0.b), toByte(p0.a));
        uint32_t r = s.tint & 0xFF, g = (s.tint >> 8) & 0xFF, b = (s.tint >> 16) & 0xFF, a = s.tint >> 24;
        s.tr = r, s.tg = g, s.tb = b, s.ta = a;
        if (!texture)
            kind = a == 255 ? SpanKind::SolidOpaque : SpanKind::SolidBlend;
        else if (s.tint == 0xFFFFFFFFu)
            kind = SpanKind::Texture;
        else if (r == a && g == a && b == a)
            kind = SpanKind::TextureAlpha;
        else
            kind = SpanKind::TextureTint;
    } else {
        pc[0] = plane(&Vert::r, 1, 0);
        pc[1] = plane(&Vert::g, 1, 0);
        pc[2] = plane(&Vert::b, 1, 0);
        pc[3] = plane(&Vert::a, 1, 0);
        for (int i = 0; i < 4; ++i)
            s.dc[i] = toFixed(pc[i].dx);
        kind = texture ? SpanKind::TextureVarying : SpanKind::SolidVarying;
    }

    for (int row = rowBegin; row < rowEnd; ++row) {
        float yc = float(row) + 0.5f;
        float xl = -1.0f, xr = float(width_) + 1.0f;
        for (int e = 0; e < edgeCount; ++e) {
            float x = edges[e].x0 + (yc - edges[e].y0) * edges[e].slope;
            if (edges[e].left)
                xl = std::max(xl, x);
            else
                xr = std::min(xr, x);
        }
        // Pixels whose centre lies in [xl, xr).
        int xs = std::max(int(std::ceil(xl - 0.5f)), 0);
        int xe = std::min(int(std::ceil(xr - 0.5f)), width_);
        if (xs >= xe) continue;
        float xc = float(xs) + 0.5f;
        s.dst = pixels_.data() + size_t(row) * size_t(width_) + size_t(xs);
        s.count = xe - xs;
        if (texture) {
            s.u = toFixed(pu.at(xc, yc));
            s.v = toFixed(pv.at(xc, yc));
        }
        if (!uniformColor)
            for (int i = 0; i < 4; ++i)
                s.c[i] = toFixed(pc[i].at(xc, yc));
        runSpan(kind, s);
    }
}

} // namespace eng
