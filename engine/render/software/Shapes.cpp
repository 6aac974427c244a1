#include "engine/render/software/Shapes.h"

#include "engine/render/Texture2D.h"
#include "engine/render/software/VisibleBoxes.h"

#include <cmath>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace eng::swr {

namespace {

Plane fitPlane(float x0, float y0, float a0, float x1, float y1, float a1, float x2, float y2, float a2,
               float invDet) {
    Plane p;
    p.dx = ((a1 - a0) * (y2 - y0) - (a2 - a0) * (y1 - y0)) * invDet;
    p.dy = ((a2 - a0) * (x1 - x0) - (a1 - a0) * (x2 - x0)) * invDet;
    p.c = a0 - p.dx * x0 - p.dy * y0;
    return p;
}

// 16.16 fixed point, kept far from int32 overflow whatever the input.
// Rounded to nearest as lrint does, without the library call lrint costs per span.
int32_t toFixed(float v) {
    float scaled = std::clamp(v, -30000.0f, 30000.0f) * 65536.0f;
#if defined(__SSE__) || defined(__x86_64__)
    return int32_t(_mm_cvtss_si32(_mm_set_ss(scaled)));
#else
    return int32_t(std::lrint(scaled));
#endif
}

// ceil for values well inside the int range, without the library's general case.
int ceilToInt(float x) {
    int i = int(x);
    return i + (float(i) < x ? 1 : 0);
}

// Adds the non-horizontal edges of a convex outline; returns twice its signed area, or 0 when
// it has none to speak of. The y range goes to ymin, ymax.
float addEdges(Shape& sh, const Vert* v, int n, float& ymin, float& ymax) {
    float area2 = 0;
    for (int i = 0; i < n; ++i) {
        const Vert &p = v[i], &q = v[(i + 1) % n];
        area2 += p.x * q.y - q.x * p.y;
    }
    if (std::fabs(area2) < 1e-6f) return 0;
    ymin = v[0].y, ymax = v[0].y;
    for (int i = 0; i < n; ++i) {
        const Vert &p = v[i], &q = v[(i + 1) % n];
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
        if (p.y == q.y) continue; // horizontal edges are the row range's own limits
        // Endpoints in a fixed order, so two triangles sharing this edge get identical spans.
        const Vert& lo = p.y < q.y ? p : q;
        const Vert& hi = p.y < q.y ? q : p;
        sh.edges[sh.edgeCount++] = Edge{lo.x, lo.y, (hi.x - lo.x) / (hi.y - lo.y), (q.y - p.y) * area2 < 0};
    }
    return area2;
}

// Pixel rows whose centre lies in [ymin, ymax), within the framebuffer.
RowRange rowsBetween(float ymin, float ymax, int height) {
    int begin = int(std::ceil(std::clamp(ymin, -1.0f, float(height) + 1) - 0.5f));
    int end = int(std::ceil(std::clamp(ymax, -1.0f, float(height) + 1) - 0.5f));
    return RowRange{std::max(begin, 0), std::min(end, height)};
}

} // namespace

bool setUpConvex(Shape& sh, RowRange& rows, const Texture2D* texture, const Vert* v, int n, bool uniformColor,
                 int height, const Vert* trim) {
    sh.edgeCount = 0;
    float ymin, ymax;
    if (addEdges(sh, v, n, ymin, ymax) == 0) return false;
    sh.outlineEdges = sh.edgeCount;
    RowRange range = rowsBetween(ymin, ymax, height);
    if (trim) {
        float tmin, tmax;
        if (addEdges(sh, trim, 4, tmin, tmax) != 0) {
            RowRange t = rowsBetween(tmin - 1, tmax + 1, height); // a row more each way, to be safe
            range.begin = std::max(range.begin, t.begin);
            range.end = std::min(range.end, t.end);
        } else {
            sh.edgeCount = sh.outlineEdges; // a sliver of a trim decides nothing: the outline does
        }
    }
    int rowBegin = range.begin, rowEnd = range.end;
    if (rowBegin >= rowEnd) return false;

    const Vert &p0 = v[0], &p1 = v[1], &p2 = v[n - 1];
    float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::fabs(det) < 1e-9f) return false;
    float invDet = 1.0f / det;
    auto plane = [&](float Vert::*field, float scale, float bias) {
        return fitPlane(p0.x, p0.y, p0.*field * scale + bias, p1.x, p1.y, p1.*field * scale + bias, p2.x,
                        p2.y, p2.*field * scale + bias, invDet);
    };

    SpanSetup& s = sh.base;
    s = SpanSetup{};
    sh.textured = texture != nullptr;
    sh.uniform = uniformColor;
    if (texture) {
        s.texels = texture->pixels().data();
        s.texWidth = texture->width();
        s.texHeight = texture->height();
        // Texel centres sit at half-integers: a 1:1 quad at whole pixels copies texels exactly.
        sh.pu = plane(&Vert::u, float(s.texWidth), -0.5f);
        sh.pv = plane(&Vert::v, float(s.texHeight), -0.5f);
        s.du = toFixed(sh.pu.dx);
        s.dv = toFixed(sh.pv.dx);
    }
    if (uniformColor) {
        s.tint = pack(toByte(p0.r), toByte(p0.g), toByte(p0.b), toByte(p0.a));
        uint32_t r = s.tint & 0xFF, g = (s.tint >> 8) & 0xFF, b = (s.tint >> 16) & 0xFF, a = s.tint >> 24;
        s.tr = r, s.tg = g, s.tb = b, s.ta = a;
        if (!texture)
            sh.kind = a == 255 ? SpanKind::SolidOpaque : SpanKind::SolidBlend;
        else if (s.tint == 0xFFFFFFFFu)
            sh.kind = SpanKind::Texture;
        else if (r == a && g == a && b == a)
            sh.kind = SpanKind::TextureAlpha;
        else
            sh.kind = SpanKind::TextureTint;
    } else {
        sh.pc[0] = plane(&Vert::r, 1, 0);
        sh.pc[1] = plane(&Vert::g, 1, 0);
        sh.pc[2] = plane(&Vert::b, 1, 0);
        sh.pc[3] = plane(&Vert::a, 1, 0);
        for (int i = 0; i < 4; ++i)
            s.dc[i] = toFixed(sh.pc[i].dx);
        sh.kind = texture ? SpanKind::TextureVarying : SpanKind::SolidVarying;
    }
    rows = RowRange{rowBegin, rowEnd};
    return true;
}

int64_t drawRows(const Shape& sh, int rowBegin, int rowEnd, uint32_t* pixels, int width, int columnBegin,
                 int columnEnd) {
    int64_t drawn = 0;
    SpanSetup s = sh.base;
    // Rows of an upright shape read the same runs of texels again: the wide loops keep them.
    FilteredRows filtered;
    if (sh.textured && s.dv == 0) s.filtered = &filtered;
    auto limit = [&](int from, int to, float yc, float& xl, float& xr) {
        for (int e = from; e < to; ++e) {
            float x = sh.edges[e].x0 + (yc - sh.edges[e].y0) * sh.edges[e].slope;
            if (sh.edges[e].left)
                xl = std::max(xl, x);
            else
                xr = std::min(xr, x);
        }
    };
    for (int row = rowBegin; row < rowEnd; ++row) {
        float yc = float(row) + 0.5f;
        float xl = -1.0f, xr = float(width) + 1.0f;
        limit(0, sh.outlineEdges, yc, xl, xr);
        // Edges far outside (or steep enough to overflow) stay within a pixel of the framebuffer.
        const float far = float(width) + 1.0f;
        xl = std::min(xl, far), xr = std::max(xr, -1.0f);
        // Pixels whose centre lies in [xl, xr).
        int xs = std::max(ceilToInt(xl - 0.5f), 0);
        // The maps start where the whole outline's span starts, and step from there, so a
        // trimmed span carries the very values the whole one would.
        const int mapStart = xs;
        if (sh.edgeCount > sh.outlineEdges) {
            limit(sh.outlineEdges, sh.edgeCount, yc, xl, xr);
            xl = std::min(xl, far), xr = std::max(xr, -1.0f);
            xs = std::max(ceilToInt(xl - 0.5f), 0);
        }
        int xe = std::min({ceilToInt(xr - 0.5f), width, columnEnd});
        xs = std::max(xs, columnBegin);
        if (xs >= xe) continue;
        float xc = float(mapStart) + 0.5f;
        uint32_t skip = uint32_t(xs - mapStart);
        s.dst = pixels + size_t(row) * size_t(width) + size_t(xs);
        s.count = xe - xs;
        if (sh.textured) {
            s.u = int32_t(uint32_t(toFixed(sh.pu.at(xc, yc))) + uint32_t(s.du) * skip);
            s.v = int32_t(uint32_t(toFixed(sh.pv.at(xc, yc))) + uint32_t(s.dv) * skip);
        }
        if (!sh.uniform)
            for (int i = 0; i < 4; ++i)
                s.c[i] = int32_t(uint32_t(toFixed(sh.pc[i].at(xc, yc))) + uint32_t(s.dc[i]) * skip);
        drawn += s.count; // before the span, which may count it down
        runSpan(sh.kind, s);
    }
    return drawn;
}

Trim trimToVisible(const Vert* v, const Texture2D& tex, VisibleBoxes& boxes, VisibleMemo& memo, Vert* out) {
    const Vert &bl = v[0], &br = v[1], &tr = v[2], &tl = v[3];
    // u along one pair of sides and v along the other: a frame as it is, or turned in its sheet.
    bool upright = bl.u == tl.u && br.u == tr.u && bl.v == br.v && tl.v == tr.v;
    bool turned = bl.u == br.u && tl.u == tr.u && bl.v == tl.v && br.v == tr.v;
    if (upright == turned) return Trim::Whole; // neither, or a quad with no extent in uv
    const float w = float(tex.width()), h = float(tex.height());
    // Texel units, texel centres at half-integers.
    float u0 = std::min(bl.u, tr.u) * w, u1 = std::max(bl.u, tr.u) * w;
    float v0 = std::min(bl.v, tr.v) * h, v1 = std::max(bl.v, tr.v) * h;
    if (!(u1 - u0 < 1e6f && v1 - v0 < 1e6f)) return Trim::Whole;
    // Texels a footprint may read, a texel wider on each side for rounding, clamped as sampling is.
    auto clampTexel = [](float x, int limit) { return int(std::clamp(x, 0.0f, float(limit))); };
    TexelBox region{clampTexel(std::floor(u0 - 0.5f) - 1, tex.width() - 1),
                    clampTexel(std::floor(v0 - 0.5f) - 1, tex.height() - 1),
                    clampTexel(std::floor(u1 - 0.5f) + 2, tex.width() - 1),
                    clampTexel(std::floor(v1 - 0.5f) + 2, tex.height() - 1)};
    if (!(memo.valid && memo.texture == tex.id() && memo.region == region)) {
        memo.box = boxes.find(tex, region);
        memo.texture = tex.id();
        memo.region = region;
        memo.valid = true;
    }
    const TexelBox& box = memo.box;
    if (box.empty()) return Trim::Nothing;
    // A pixel reads a non-zero texel when its u (in texel units) lies in [x0 - 0.5, x1 + 1.5);
    // past an edge texel clamping reads that texel, so there the range does not end. One texel
    // more on each side keeps float rounding on the safe side.
    float nu0 = box.x0 == 0 ? u0 : std::max(u0, float(box.x0) - 1.5f);
    float nu1 = box.x1 == tex.width() - 1 ? u1 : std::min(u1, float(box.x1) + 2.5f);
    float nv0 = box.y0 == 0 ? v0 : std::max(v0, float(box.y0) - 1.5f);
    float nv1 = box.y1 == tex.height() - 1 ? v1 : std::min(v1, float(box.y1) + 2.5f);
    if (nu0 >= nu1 || nv0 >= nv1) return Trim::Nothing;
    if (nu0 == u0 && nu1 == u1 && nv0 == v0 && nv1 == v1) return Trim::Whole;

    // Parameters along bl->br (a) and bl->tl (b) of the kept part.
    float ubl = bl.u * w, vbl = bl.v * h;
    auto span = [](float lo, float hi, float origin, float extent, float& p0, float& p1) {
        float a = (lo - origin) / extent, b = (hi - origin) / extent;
        p0 = std::clamp(std::min(a, b), 0.0f, 1.0f);
        p1 = std::clamp(std::max(a, b), 0.0f, 1.0f);
    };
    float a0, a1, b0, b1;
    if (upright) {
        span(nu0, nu1, ubl, (br.u - bl.u) * w, a0, a1);
        span(nv0, nv1, vbl, (tl.v - bl.v) * h, b0, b1);
    } else {
        span(nv0, nv1, vbl, (br.v - bl.v) * h, a0, a1);
        span(nu0, nu1, ubl, (tl.u - bl.u) * w, b0, b1);
    }
    auto at = [&](float a, float b, Vert& o) {
        o.x = bl.x + a * (br.x - bl.x) + b * (tl.x - bl.x);
        o.y = bl.y + a * (br.y - bl.y) + b * (tl.y - bl.y);
    };
    for (int i = 0; i < 4; ++i)
        out[i] = v[i];
    at(a0, b0, out[0]);
    at(a1, b0, out[1]);
    at(a1, b1, out[2]);
    at(a0, b1, out[3]);
    return Trim::Part;
}

} // namespace eng::swr
