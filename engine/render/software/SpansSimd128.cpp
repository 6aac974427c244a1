// Four pixels at a time for the textured spans that fill most of a frame, in WebAssembly's
// SIMD128 (the web build): the AVX2 kernel's arithmetic and steps on half the width, so every
// pixel comes out as the portable loop makes it. Bilinear weights in 1/256, products divided by
// 255 with rounding, premultiplied "over". SIMD128 has no gather: the two texels of a pair are
// neighbours, one 64-bit load each (outside the texture the pair moves inside, weighted wholly to
// the edge texel, the values clamping gives). Sprites that are not turned nor shrunk filter each
// texel row across once and blend two kept rows per row of pixels.
#include "engine/render/software/Spans.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace eng::swr {

namespace {

// x / 255 rounded, for 16-bit lanes holding up to 255 * 255: (y + (y >> 8)) >> 8 with y = x + 128.
inline v128_t div255(v128_t x) {
    const v128_t y = wasm_i16x8_add(x, wasm_i16x8_splat(128));
    return wasm_u16x8_shr(wasm_i16x8_add(y, wasm_u16x8_shr(y, 8)), 8);
}

inline v128_t lerp16(v128_t a, v128_t b, v128_t f) {
    const v128_t g = wasm_i16x8_sub(wasm_i16x8_splat(256), f);
    return wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_mul(a, g), wasm_i16x8_mul(b, f)), 8);
}

// Per-pixel weights (0..255 in 32-bit lanes) over the four channels of pixels 0, 1 (lo) and 2, 3
// (hi), as the 8-to-16-bit extensions put them side by side.
inline v128_t spreadLo(v128_t w) {
    return wasm_i8x16_shuffle(w, w, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
}
inline v128_t spreadHi(v128_t w) {
    return wasm_i8x16_shuffle(w, w, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
}

inline v128_t alphaOf(v128_t x) {
    return wasm_i8x16_shuffle(x, x, 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
}

// start, start + step, ... in four lanes, and four steps: stepped as unsigned, as the portable loop.
inline v128_t fromLanes(int32_t start, int32_t step) {
    return wasm_i32x4_add(wasm_i32x4_splat(start),
                          wasm_i32x4_mul(wasm_i32x4_make(0, 1, 2, 3), wasm_i32x4_splat(step)));
}
inline v128_t fourSteps(int32_t step) {
    return wasm_i32x4_splat(int32_t(uint32_t(step) * 4u));
}

inline v128_t fetch(const int32_t* tex, v128_t index) {
    return wasm_i32x4_make(tex[wasm_i32x4_extract_lane(index, 0)], tex[wasm_i32x4_extract_lane(index, 1)],
                           tex[wasm_i32x4_extract_lane(index, 2)], tex[wasm_i32x4_extract_lane(index, 3)]);
}

// Column of the left texel of each pair and its weight (rows alike, with the height): the pair
// stays inside the texture, weighted wholly to the edge texel past it.
inline void pairsOf(v128_t u, v128_t last, v128_t& x0, v128_t& fx) {
    const v128_t zero = wasm_i32x4_splat(0);
    x0 = wasm_i32x4_shr(u, 16);
    fx = wasm_v128_and(wasm_u32x4_shr(u, 8), wasm_i32x4_splat(0xFF));
    fx = wasm_v128_andnot(fx, wasm_i32x4_lt(x0, zero));
    fx = wasm_v128_bitselect(wasm_i32x4_splat(256), fx, wasm_i32x4_gt(x0, last));
    x0 = wasm_i32x4_min(wasm_i32x4_max(x0, zero), last);
}

// The left and right texels of four pairs (at texel indices at), in pixel order.
inline void loadPairs(const int32_t* tex, v128_t at, v128_t& left, v128_t& right) {
    v128_t a = wasm_v128_load64_zero(tex + wasm_i32x4_extract_lane(at, 0));
    a = wasm_v128_load64_lane(tex + wasm_i32x4_extract_lane(at, 1), a, 1);
    v128_t b = wasm_v128_load64_zero(tex + wasm_i32x4_extract_lane(at, 2));
    b = wasm_v128_load64_lane(tex + wasm_i32x4_extract_lane(at, 3), b, 1);
    left = wasm_i32x4_shuffle(a, b, 0, 2, 4, 6);
    right = wasm_i32x4_shuffle(a, b, 1, 3, 5, 7);
}

// Constants of one span.
struct Span4 {
    v128_t tint, alpha;
    bool mayBeOpaque;
    explicit Span4(const SpanSetup& s)
        : tint(wasm_i16x8_make(short(s.tr), short(s.tg), short(s.tb), short(s.ta), short(s.tr), short(s.tg),
                               short(s.tb), short(s.ta))),
          alpha(wasm_i16x8_splat(short(s.ta))), mayBeOpaque(s.ta == 255) {}
};

// Tints four filtered samples (16-bit channels, pixels 0, 1 in lo and 2, 3 in hi) and lays them
// over dst. A group that came out wholly opaque is stored as it is: blending gives the same bits.
template <SpanKind K> inline void put(const Span4& c, v128_t srcLo, v128_t srcHi, uint32_t* dst) {
    if constexpr (K == SpanKind::TextureAlpha) {
        srcLo = div255(wasm_i16x8_mul(srcLo, c.alpha));
        srcHi = div255(wasm_i16x8_mul(srcHi, c.alpha));
    } else if constexpr (K == SpanKind::TextureTint) {
        srcLo = div255(wasm_i16x8_mul(srcLo, c.tint));
        srcHi = div255(wasm_i16x8_mul(srcHi, c.tint));
    }
    if (c.mayBeOpaque) {
        const v128_t packed = wasm_u8x16_narrow_i16x8(srcLo, srcHi);
        const v128_t opaque = wasm_i32x4_splat(int32_t(0xFF000000u));
        if (wasm_i32x4_all_true(wasm_i32x4_eq(wasm_v128_and(packed, opaque), opaque))) {
            wasm_v128_store(dst, packed);
            return;
        }
    }
    const v128_t c255 = wasm_i16x8_splat(255);
    const v128_t d = wasm_v128_load(dst);
    v128_t dLo = wasm_u16x8_extend_low_u8x16(d), dHi = wasm_u16x8_extend_high_u8x16(d);
    dLo = wasm_i16x8_add(srcLo, div255(wasm_i16x8_mul(dLo, wasm_i16x8_sub(c255, alphaOf(srcLo)))));
    dHi = wasm_i16x8_add(srcHi, div255(wasm_i16x8_mul(dHi, wasm_i16x8_sub(c255, alphaOf(srcHi)))));
    wasm_v128_store(dst, wasm_u8x16_narrow_i16x8(dLo, dHi));
}

// The bilinear samples of four pixels from their footprints' texels, across first, then down
// (16-bit channels: pixels 0, 1 in lo, 2, 3 in hi).
inline void bilinear(v128_t p00, v128_t p01, v128_t p10, v128_t p11, v128_t fx, v128_t fy, v128_t& srcLo,
                     v128_t& srcHi) {
    const v128_t fxl = spreadLo(fx), fxh = spreadHi(fx), fyl = spreadLo(fy), fyh = spreadHi(fy);
    srcLo = lerp16(lerp16(wasm_u16x8_extend_low_u8x16(p00), wasm_u16x8_extend_low_u8x16(p01), fxl),
                   lerp16(wasm_u16x8_extend_low_u8x16(p10), wasm_u16x8_extend_low_u8x16(p11), fxl), fyl);
    srcHi = lerp16(lerp16(wasm_u16x8_extend_high_u8x16(p00), wasm_u16x8_extend_high_u8x16(p01), fxh),
                   lerp16(wasm_u16x8_extend_high_u8x16(p10), wasm_u16x8_extend_high_u8x16(p11), fxh), fyh);
}

// Any span of a texture of at least 2 x 2 texels, four pixels at a time.
template <SpanKind K> int runPairs(SpanSetup& s) {
    const auto* tex = reinterpret_cast<const int32_t*>(s.texels);
    const Span4 c(s);
    const v128_t xlast = wasm_i32x4_splat(s.texWidth - 2), ylast = wasm_i32x4_splat(s.texHeight - 2);
    const v128_t width = wasm_i32x4_splat(s.texWidth);
    v128_t u = fromLanes(s.u, s.du), v = fromLanes(s.v, s.dv);
    const v128_t du4 = fourSteps(s.du), dv4 = fourSteps(s.dv);
    uint32_t* dst = s.dst;
    int done = 0;
    for (; done + 4 <= s.count; done += 4, dst += 4, u = wasm_i32x4_add(u, du4), v = wasm_i32x4_add(v, dv4)) {
        v128_t x0, fx, y0, fy;
        pairsOf(u, xlast, x0, fx);
        pairsOf(v, ylast, y0, fy);
        const v128_t at = wasm_i32x4_add(wasm_i32x4_mul(y0, width), x0);
        v128_t p00, p01, p10, p11;
        loadPairs(tex, at, p00, p01);
        loadPairs(tex + s.texWidth, at, p10, p11);
        if (!wasm_v128_any_true(wasm_v128_or(wasm_v128_or(p00, p01), wasm_v128_or(p10, p11))))
            continue; // four transparent pixels
        v128_t srcLo, srcHi;
        bilinear(p00, p01, p10, p11, fx, fy, srcLo, srcHi);
        put<K>(c, srcLo, srcHi, dst);
    }
    return done;
}

// Textures narrower or lower than two texels: each texel clamped and fetched on its own.
template <SpanKind K> int run4(SpanSetup& s) {
    const auto* tex = reinterpret_cast<const int32_t*>(s.texels);
    const v128_t zero = wasm_i32x4_splat(0), one = wasm_i32x4_splat(1);
    const v128_t wmax = wasm_i32x4_splat(s.texWidth - 1), hmax = wasm_i32x4_splat(s.texHeight - 1);
    const v128_t width = wasm_i32x4_splat(s.texWidth), mask8 = wasm_i32x4_splat(0xFF);
    const Span4 c(s);
    v128_t u = fromLanes(s.u, s.du), v = fromLanes(s.v, s.dv);
    const v128_t du4 = fourSteps(s.du), dv4 = fourSteps(s.dv);
    uint32_t* dst = s.dst;
    int done = 0;
    for (; done + 4 <= s.count; done += 4, dst += 4, u = wasm_i32x4_add(u, du4), v = wasm_i32x4_add(v, dv4)) {
        v128_t x0 = wasm_i32x4_shr(u, 16), y0 = wasm_i32x4_shr(v, 16);
        const v128_t x1 = wasm_i32x4_min(wasm_i32x4_max(wasm_i32x4_add(x0, one), zero), wmax);
        const v128_t y1 = wasm_i32x4_min(wasm_i32x4_max(wasm_i32x4_add(y0, one), zero), hmax);
        x0 = wasm_i32x4_min(wasm_i32x4_max(x0, zero), wmax);
        y0 = wasm_i32x4_min(wasm_i32x4_max(y0, zero), hmax);
        const v128_t row0 = wasm_i32x4_mul(y0, width), row1 = wasm_i32x4_mul(y1, width);
        const v128_t p00 = fetch(tex, wasm_i32x4_add(row0, x0)), p01 = fetch(tex, wasm_i32x4_add(row0, x1));
        const v128_t p10 = fetch(tex, wasm_i32x4_add(row1, x0)), p11 = fetch(tex, wasm_i32x4_add(row1, x1));
        if (!wasm_v128_any_true(wasm_v128_or(wasm_v128_or(p00, p01), wasm_v128_or(p10, p11))))
            continue; // four transparent pixels

        const v128_t fx = wasm_v128_and(wasm_u32x4_shr(u, 8), mask8);
        const v128_t fy = wasm_v128_and(wasm_u32x4_shr(v, 8), mask8);
        v128_t srcLo, srcHi;
        bilinear(p00, p01, p10, p11, fx, fy, srcLo, srcHi);
        put<K>(c, srcLo, srcHi, dst);
    }
    return done;
}

constexpr int kMaxCount = FilteredRows::kMaxCount;
// The kept rows' pixels (each band is drawn by one thread); the keys are the caller's.
alignas(16) thread_local uint32_t t_rows[2][kMaxCount + 4];

// One texel row filtered across at the pixels of the span, four at a time (the last group whole:
// lanes past the end read clamped texels, inside the texture).
void filterAcross(const SpanSetup& s, const int32_t* row, uint32_t* out) {
    const v128_t xlast = wasm_i32x4_splat(s.texWidth - 2);
    v128_t u = fromLanes(s.u, s.du);
    const v128_t du4 = fourSteps(s.du);
    for (int i = 0; i < s.count; i += 4, u = wasm_i32x4_add(u, du4)) {
        v128_t x0, fx, left, right;
        pairsOf(u, xlast, x0, fx);
        loadPairs(row, x0, left, right);
        const v128_t lo =
            lerp16(wasm_u16x8_extend_low_u8x16(left), wasm_u16x8_extend_low_u8x16(right), spreadLo(fx));
        const v128_t hi =
            lerp16(wasm_u16x8_extend_high_u8x16(left), wasm_u16x8_extend_high_u8x16(right), spreadHi(fx));
        wasm_v128_store(out + i, wasm_u8x16_narrow_i16x8(lo, hi));
    }
}

const uint32_t* keptRow(FilteredRows& f, int k, const int32_t* row, const SpanSetup& s) {
    filterAcross(s, row, t_rows[k]);
    f.keep(k, row, s);
    return t_rows[k];
}

// A span that is neither turned nor shrunk: two kept rows, blended with the row's weight.
template <SpanKind K> int runFiltered(SpanSetup& s) {
    FilteredRows& f = *s.filtered;
    v128_t y0, fy;
    pairsOf(wasm_i32x4_splat(s.v), wasm_i32x4_splat(s.texHeight - 2), y0, fy);
    const int32_t* top =
        reinterpret_cast<const int32_t*>(s.texels) + wasm_i32x4_extract_lane(y0, 0) * s.texWidth;
    const int32_t* bottom = top + s.texWidth;
    int a = f.slotOf(top, s), b = f.slotOf(bottom, s);
    if (a < 0) keptRow(f, a = b == 0 ? 1 : 0, top, s);
    if (b < 0) keptRow(f, b = 1 - a, bottom, s);
    const uint32_t* upper = t_rows[a];
    const uint32_t* lower = t_rows[b];
    const Span4 c(s);
    const v128_t weight = wasm_i16x8_splat(short(wasm_i32x4_extract_lane(fy, 0)));
    int done = 0;
    for (; done + 4 <= s.count; done += 4) {
        const v128_t h0 = wasm_v128_load(upper + done), h1 = wasm_v128_load(lower + done);
        if (!wasm_v128_any_true(wasm_v128_or(h0, h1))) continue; // "over" would keep every bit
        const v128_t srcLo = lerp16(wasm_u16x8_extend_low_u8x16(h0), wasm_u16x8_extend_low_u8x16(h1), weight);
        const v128_t srcHi =
            lerp16(wasm_u16x8_extend_high_u8x16(h0), wasm_u16x8_extend_high_u8x16(h1), weight);
        put<K>(c, srcLo, srcHi, s.dst + done);
    }
    return done;
}

template <SpanKind K> int runWide(SpanSetup& s) {
    if (s.texWidth < 2 || s.texHeight < 2) return run4<K>(s);
    if (keepsFilteredRows(s)) return runFiltered<K>(s);
    return runPairs<K>(s);
}

bool g_wideEnabled = true;

} // namespace

void setWideSpansEnabled(bool enabled) {
    g_wideEnabled = enabled;
}

bool wideSpansEnabled() {
    return g_wideEnabled;
}

int runSpanWide(SpanKind kind, SpanSetup& s) {
    if (!s.wide || s.count < 4) return 0;
    switch (kind) {
    case SpanKind::Texture:
        return runWide<SpanKind::Texture>(s);
    case SpanKind::TextureAlpha:
        return runWide<SpanKind::TextureAlpha>(s);
    case SpanKind::TextureTint:
        return runWide<SpanKind::TextureTint>(s);
    default:
        return 0;
    }
}

} // namespace eng::swr

#endif
