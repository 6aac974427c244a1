// Four pixels at a time for the textured spans that fill most of a frame, in WebAssembly's
// SIMD128 (the web build): the AVX2 kernel's arithmetic on half the width, so every pixel comes
// out as the portable loop makes it. Bilinear weights in 1/256, products divided by 255 with
// rounding, premultiplied "over"; the texels are fetched one by one (SIMD128 has no gather).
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

inline v128_t fetch(const int32_t* tex, v128_t index) {
    return wasm_i32x4_make(tex[wasm_i32x4_extract_lane(index, 0)], tex[wasm_i32x4_extract_lane(index, 1)],
                           tex[wasm_i32x4_extract_lane(index, 2)], tex[wasm_i32x4_extract_lane(index, 3)]);
}

template <SpanKind K> int run4(SpanSetup& s) {
    const auto* tex = reinterpret_cast<const int32_t*>(s.texels);
    const v128_t zero = wasm_i32x4_splat(0), one = wasm_i32x4_splat(1);
    const v128_t wmax = wasm_i32x4_splat(s.texWidth - 1), hmax = wasm_i32x4_splat(s.texHeight - 1);
    const v128_t width = wasm_i32x4_splat(s.texWidth), mask8 = wasm_i32x4_splat(0xFF);
    const v128_t tint = wasm_i16x8_make(short(s.tr), short(s.tg), short(s.tb), short(s.ta), short(s.tr),
                                        short(s.tg), short(s.tb), short(s.ta));
    const v128_t alpha = wasm_i16x8_splat(short(s.ta)), c255 = wasm_i16x8_splat(255);
    const v128_t lanes = wasm_i32x4_make(0, 1, 2, 3);
    v128_t u = wasm_i32x4_add(wasm_i32x4_splat(s.u), wasm_i32x4_mul(lanes, wasm_i32x4_splat(s.du)));
    v128_t v = wasm_i32x4_add(wasm_i32x4_splat(s.v), wasm_i32x4_mul(lanes, wasm_i32x4_splat(s.dv)));
    const v128_t du4 = wasm_i32x4_splat(int32_t(uint32_t(s.du) * 4u));
    const v128_t dv4 = wasm_i32x4_splat(int32_t(uint32_t(s.dv) * 4u));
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
        const v128_t fxl = spreadLo(fx), fxh = spreadHi(fx), fyl = spreadLo(fy), fyh = spreadHi(fy);
        v128_t srcLo =
            lerp16(lerp16(wasm_u16x8_extend_low_u8x16(p00), wasm_u16x8_extend_low_u8x16(p01), fxl),
                   lerp16(wasm_u16x8_extend_low_u8x16(p10), wasm_u16x8_extend_low_u8x16(p11), fxl), fyl);
        v128_t srcHi =
            lerp16(lerp16(wasm_u16x8_extend_high_u8x16(p00), wasm_u16x8_extend_high_u8x16(p01), fxh),
                   lerp16(wasm_u16x8_extend_high_u8x16(p10), wasm_u16x8_extend_high_u8x16(p11), fxh), fyh);
        if constexpr (K == SpanKind::TextureAlpha) {
            srcLo = div255(wasm_i16x8_mul(srcLo, alpha));
            srcHi = div255(wasm_i16x8_mul(srcHi, alpha));
        } else if constexpr (K == SpanKind::TextureTint) {
            srcLo = div255(wasm_i16x8_mul(srcLo, tint));
            srcHi = div255(wasm_i16x8_mul(srcHi, tint));
        }
        const v128_t d = wasm_v128_load(dst);
        v128_t dLo = wasm_u16x8_extend_low_u8x16(d), dHi = wasm_u16x8_extend_high_u8x16(d);
        dLo = wasm_i16x8_add(srcLo, div255(wasm_i16x8_mul(dLo, wasm_i16x8_sub(c255, alphaOf(srcLo)))));
        dHi = wasm_i16x8_add(srcHi, div255(wasm_i16x8_mul(dHi, wasm_i16x8_sub(c255, alphaOf(srcHi)))));
        wasm_v128_store(dst, wasm_u8x16_narrow_i16x8(dLo, dHi));
    }
    return done;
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
        return run4<SpanKind::Texture>(s);
    case SpanKind::TextureAlpha:
        return run4<SpanKind::TextureAlpha>(s);
    case SpanKind::TextureTint:
        return run4<SpanKind::TextureTint>(s);
    default:
        return 0;
    }
}

} // namespace eng::swr

#endif
