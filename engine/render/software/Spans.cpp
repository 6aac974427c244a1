// Two channels per 32-bit multiply (R and B, then G and A, each in a 16-bit lane): the inner
// loops stay branch-light and free of calls, which keeps a frame of a few thousand particles cheap.
#include "engine/render/software/Spans.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::swr {

namespace {

constexpr uint32_t kLanes = 0x00FF00FFu;

inline uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// All four channels times f / 255, rounded.
inline uint32_t scale255(uint32_t c, uint32_t f) {
    uint32_t rb = (c & kLanes) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
    uint32_t ga = ((c >> 8) & kLanes) * f + 0x00800080u;
    ga = (ga + ((ga >> 8) & kLanes)) & ~kLanes;
    return rb | ga;
}

inline uint32_t mul255(uint32_t a, uint32_t b) {
    uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t modulate(uint32_t c, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return mul255(c & 0xFF, r) | (mul255((c >> 8) & 0xFF, g) << 8) | (mul255((c >> 16) & 0xFF, b) << 16) |
           (mul255(c >> 24, a) << 24);
}

// Premultiplied "over".
inline uint32_t over(uint32_t src, uint32_t dst) {
    uint32_t sa = src >> 24;
    if (sa == 255) return src;
    return src + scale255(dst, 255 - sa);
}

// a + (b - a) * f / 256 for f in 0..255, per channel.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t g = 256 - f;
    uint32_t rb = (((a & kLanes) * g + (b & kLanes) * f) >> 8) & kLanes;
    uint32_t ga = (((a >> 8) & kLanes) * g + ((b >> 8) & kLanes) * f) & ~kLanes;
    return rb | ga;
}

inline int clampi(int v, int hi) {
    return v < 0 ? 0 : (v > hi ? hi : v);
}

// Whether every bilinear footprint of the span lies inside the texture (no clamping needed).
bool spanInside(const SpanSetup& s) {
    int64_t u1 = int64_t(s.u) + int64_t(s.du) * (s.count - 1);
    int64_t v1 = int64_t(s.v) + int64_t(s.dv) * (s.count - 1);
    int64_t umin = std::min<int64_t>(s.u, u1), umax = std::max<int64_t>(s.u, u1);
    int64_t vmin = std::min<int64_t>(s.v, v1), vmax = std::max<int64_t>(s.v, v1);
    return umin >= 0 && vmin >= 0 && (umax >> 16) + 1 < s.texWidth && (vmax >> 16) + 1 < s.texHeight;
}

enum class Tint { None, Alpha, Rgba, Varying };

template <bool Clamp, Tint T> void textured(SpanSetup& s) {
    const uint8_t* tex = s.texels;
    const size_t stride = size_t(s.texWidth) * 4;
    const int wmax = s.texWidth - 1, hmax = s.texHeight - 1;
    // Locals, not reads through s: dst could alias it as far as the compiler knows.
    // Stepped as unsigned: a wild quad may wrap, which must not be undefined behaviour.
    uint32_t uu = uint32_t(s.u), vv = uint32_t(s.v);
    const uint32_t du = uint32_t(s.du), dv = uint32_t(s.dv);
    const int32_t dc0 = s.dc[0], dc1 = s.dc[1], dc2 = s.dc[2], dc3 = s.dc[3];
    const uint32_t tr = s.tr, tg = s.tg, tb = s.tb, ta = s.ta;
    int32_t c0 = s.c[0], c1 = s.c[1], c2 = s.c[2], c3 = s.c[3];
    uint32_t* dst = s.dst;
    const int count = s.count;
    for (int i = 0; i < count; ++i, uu += du, vv += dv) {
        const int32_t u = int32_t(uu), v = int32_t(vv);
        uint32_t tint[4];
        if constexpr (T == Tint::Varying) {
            tint[0] = uint32_t(clampi(c0 >> 16, 255));
            tint[1] = uint32_t(clampi(c1 >> 16, 255));
            tint[2] = uint32_t(clampi(c2 >> 16, 255));
            tint[3] = uint32_t(clampi(c3 >> 16, 255));
            c0 = int32_t(uint32_t(c0) + uint32_t(dc0)), c1 = int32_t(uint32_t(c1) + uint32_t(dc1));
            c2 = int32_t(uint32_t(c2) + uint32_t(dc2)), c3 = int32_t(uint32_t(c3) + uint32_t(dc3));
        }
        int x0 = u >> 16, y0 = v >> 16;
        uint32_t fx = uint32_t(u >> 8) & 0xFF, fy = uint32_t(v >> 8) & 0xFF;
        int x1 = x0 + 1, y1 = y0 + 1;
        if constexpr (Clamp) {
            x0 = clampi(x0, wmax), x1 = clampi(x1, wmax);
            y0 = clampi(y0, hmax), y1 = clampi(y1, hmax);
        }
        const uint8_t* r0 = tex + size_t(y0) * stride;
        const uint8_t* r1 = tex + size_t(y1) * stride;
        uint32_t p00 = load(r0 + size_t(x0) * 4), p01 = load(r0 + size_t(x1) * 4);
        uint32_t p10 = load(r1 + size_t(x0) * 4), p11 = load(r1 + size_t(x1) * 4);
        if ((p00 | p01 | p10 | p11) == 0) continue; // fully transparent texels: nothing to blend
        uint32_t src = lerp(lerp(p00, p01, fx), lerp(p10, p11, fx), fy);
        if constexpr (T == Tint::Alpha) src = scale255(src, ta);
        if constexpr (T == Tint::Rgba) src = modulate(src, tr, tg, tb, ta);
        if constexpr (T == Tint::Varying) src = modulate(src, tint[0], tint[1], tint[2], tint[3]);
        dst[i] = over(src, dst[i]);
    }
}

template <Tint T> void texturedSpan(SpanSetup& s) {
    if constexpr (T != Tint::Varying) {
        constexpr SpanKind kind = T == Tint::None    ? SpanKind::Texture
                                  : T == Tint::Alpha ? SpanKind::TextureAlpha
                                                     : SpanKind::TextureTint;
        if (int done = runSpanWide(kind, s); done > 0) {
            // The rest (fewer than eight pixels) goes through the portable loop.
            s.dst += done;
            s.count -= done;
            s.u = int32_t(uint32_t(s.u) + uint32_t(s.du) * uint32_t(done));
            s.v = int32_t(uint32_t(s.v) + uint32_t(s.dv) * uint32_t(done));
            if (s.count <= 0) return;
        }
    }
    if (spanInside(s))
        textured<false, T>(s);
    else
        textured<true, T>(s);
}

void solidVarying(SpanSetup& s) {
    int32_t c0 = s.c[0], c1 = s.c[1], c2 = s.c[2], c3 = s.c[3];
    for (int i = 0; i < s.count; ++i) {
        uint32_t src = pack(uint32_t(clampi(c0 >> 16, 255)), uint32_t(clampi(c1 >> 16, 255)),
                            uint32_t(clampi(c2 >> 16, 255)), uint32_t(clampi(c3 >> 16, 255)));
        c0 += s.dc[0], c1 += s.dc[1], c2 += s.dc[2], c3 += s.dc[3];
        s.dst[i] = over(src, s.dst[i]);
    }
}

} // namespace

void fillPixels(uint32_t* dst, size_t count, uint32_t value) {
#if defined(__SSE2__)
    // The compiler leaves std::fill of words one store at a time at this optimisation level.
    const __m128i four = _mm_set1_epi32(int32_t(value));
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), four);
    for (; i < count; ++i)
        dst[i] = value;
#else
    std::fill(dst, dst + count, value);
#endif
}

void runSpan(SpanKind kind, SpanSetup& s) {
    if (s.count <= 0) return;
    switch (kind) {
    case SpanKind::SolidOpaque:
        fillPixels(s.dst, size_t(s.count), s.tint);
        break;
    case SpanKind::SolidBlend: {
        uint32_t inv = 255 - (s.tint >> 24);
        for (int i = 0; i < s.count; ++i)
            s.dst[i] = s.tint + scale255(s.dst[i], inv);
        break;
    }
    case SpanKind::SolidVarying:
        solidVarying(s);
        break;
    case SpanKind::Texture:
        texturedSpan<Tint::None>(s);
        break;
    case SpanKind::TextureAlpha:
        texturedSpan<Tint::Alpha>(s);
        break;
    case SpanKind::TextureTint:
        texturedSpan<Tint::Rgba>(s);
        break;
    case SpanKind::TextureVarying:
        texturedSpan<Tint::Varying>(s);
        break;
    }
}

} // namespace eng::swr
