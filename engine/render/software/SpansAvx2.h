#pragma once
// The AVX2 span kernels' shared steps (SpansAvx2.cpp, SpansAvx2Filtered.cpp): bilinear weights in
// 1/256, products divided by 255 with rounding, premultiplied "over", exactly as the portable loop.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "engine/render/software/Spans.h"

#include <immintrin.h>

#define MT_AVX2 __attribute__((target("avx2")))
// Helpers must fold into their loops: a call per group of eight would spill every register.
#define MT_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace eng::swr::avx2 {

// x / 255 rounded, for 16-bit lanes holding up to 255 * 255.
MT_AVX2_INLINE __m256i div255(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Per-pixel weights (0..255 in 32-bit lanes) spread over the four channels of the pixels that
// unpacklo / unpackhi put side by side.
MT_AVX2_INLINE void spread(__m256i w, __m256i& lo, __m256i& hi) {
    __m256i twice = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    lo = _mm256_unpacklo_epi32(twice, twice);
    hi = _mm256_unpackhi_epi32(twice, twice);
}

MT_AVX2_INLINE __m256i lerp16(__m256i a, __m256i b, __m256i f) {
    __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), 8);
}

MT_AVX2_INLINE __m256i alphaOf(__m256i x) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
}

// start, start + step, ... in eight lanes, and eight steps: stepped as unsigned, as the portable loop.
MT_AVX2_INLINE __m256i fromLanes(int32_t start, int32_t step) {
    return _mm256_add_epi32(
        _mm256_set1_epi32(start),
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step)));
}
MT_AVX2_INLINE __m256i eightSteps(int32_t step) {
    return _mm256_set1_epi32(int32_t(uint32_t(step) * 8u));
}

// Constants of one span for the pair loops.
struct PairSpan {
    const long long* tex;
    __m256i xmax, ymax, width, f256, mask8, order, tint, alpha;
};

MT_AVX2_INLINE PairSpan pairSpanOf(const SpanSetup& s) {
    PairSpan c;
    c.tex = reinterpret_cast<const long long*>(s.texels);
    c.xmax = _mm256_set1_epi32(s.texWidth - 2);
    c.ymax = _mm256_set1_epi32(s.texHeight - 2);
    c.width = _mm256_set1_epi32(s.texWidth);
    c.f256 = _mm256_set1_epi32(256);
    c.mask8 = _mm256_set1_epi32(0xFF);
    c.order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    // The tint per channel for every pixel, as one 64-bit pattern: cheaper to make per span.
    c.tint = _mm256_set1_epi64x(
        int64_t(uint64_t(s.tr) | uint64_t(s.tg) << 16 | uint64_t(s.tb) << 32 | uint64_t(s.ta) << 48));
    c.alpha = _mm256_set1_epi16(short(s.ta));
    return c;
}

// Row of the upper texel pair (times the width) and its vertical weight, from v.
MT_AVX2_INLINE void rowsOf(const PairSpan& c, __m256i v, __m256i& rowIndex, __m256i& fy) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i y0 = _mm256_srai_epi32(v, 16);
    fy = _mm256_and_si256(_mm256_srli_epi32(v, 8), c.mask8);
    fy = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, y0), fy);
    fy = _mm256_blendv_epi8(fy, c.f256, _mm256_cmpgt_epi32(y0, c.ymax));
    rowIndex = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(y0, zero), c.ymax), c.width);
}

// Column of the left texel of each pair and its horizontal weight, from u. Outside the texture
// the pair is moved inside and weighted wholly to the edge texel: the same values the clamped
// portable loop reads, and the pair stays two neighbouring texels, one 64-bit load.
MT_AVX2_INLINE void columnsOf(const PairSpan& c, __m256i u, __m256i& x0, __m256i& fx) {
    const __m256i zero = _mm256_setzero_si256();
    x0 = _mm256_srai_epi32(u, 16);
    fx = _mm256_and_si256(_mm256_srli_epi32(u, 8), c.mask8);
    fx = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, x0), fx);
    fx = _mm256_blendv_epi8(fx, c.f256, _mm256_cmpgt_epi32(x0, c.xmax));
    x0 = _mm256_min_epi32(_mm256_max_epi32(x0, zero), c.xmax);
}

// The span's tint on filtered samples (16-bit channels).
template <SpanKind K> MT_AVX2_INLINE void tinted(const PairSpan& c, __m256i& srcLo, __m256i& srcHi) {
    if constexpr (K == SpanKind::TextureAlpha) {
        srcLo = div255(_mm256_mullo_epi16(srcLo, c.alpha));
        srcHi = div255(_mm256_mullo_epi16(srcHi, c.alpha));
    } else if constexpr (K == SpanKind::TextureTint) {
        srcLo = div255(_mm256_mullo_epi16(srcLo, c.tint));
        srcHi = div255(_mm256_mullo_epi16(srcHi, c.tint));
    }
}

MT_AVX2_INLINE __m256i blendOver(__m256i srcLo, __m256i srcHi, __m256i d) {
    const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255);
    __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
    dLo = _mm256_add_epi16(srcLo, div255(_mm256_mullo_epi16(dLo, _mm256_sub_epi16(c255, alphaOf(srcLo)))));
    dHi = _mm256_add_epi16(srcHi, div255(_mm256_mullo_epi16(dHi, _mm256_sub_epi16(c255, alphaOf(srcHi)))));
    return _mm256_packus_epi16(dLo, dHi);
}

// Eight samples over the pixels at out (only the lanes mask keeps, for a tail). A group that came
// out wholly opaque is stored as it is: blending it would give the same bits.
MT_AVX2_INLINE void put(__m256i srcLo, __m256i srcHi, uint32_t* out, bool tail, __m256i mask,
                        bool mayBeOpaque) {
    if (mayBeOpaque) {
        const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
        __m256i packed = _mm256_packus_epi16(srcLo, srcHi);
        __m256i alphas = _mm256_and_si256(packed, opaque);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, opaque)) == -1) {
            if (tail)
                _mm256_maskstore_epi32(reinterpret_cast<int*>(out), mask, packed);
            else
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
            return;
        }
    }
    if (tail) {
        __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out), mask, blendOver(srcLo, srcHi, d));
    } else {
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), blendOver(srcLo, srcHi, d));
    }
}

// A span that keepsFilteredRows(), through the rows kept in s.filtered (SpansAvx2Filtered.cpp,
// for the textured kinds).
template <SpanKind K> MT_AVX2 int runFiltered(SpanSetup& s);

} // namespace eng::swr::avx2

#endif
