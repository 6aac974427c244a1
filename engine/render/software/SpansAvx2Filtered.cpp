// Sprites drawn larger than their art and not turned, eight pixels at a time: each texel row is
// filtered across once for a run of u and kept, and every row of pixels blends two such rows
// with its vertical weight. At about twice the art's size a texel row serves some four rows of
// pixels, which otherwise would each filter all four texels of every pixel again. The order of
// the steps is the pair loop's (across, then down, then the tint), so the bits are the same.
#include "engine/render/software/SpansAvx2.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace eng::swr::avx2 {

namespace {

constexpr int kMaxCount = FilteredRows::kMaxCount;
// The rows' pixels, per thread (each band is drawn by one thread); the keys are the caller's.
alignas(32) thread_local uint32_t t_rows[2][kMaxCount + 8];

// One texel row filtered across at the pixels of the span, in groups of eight (the last one whole:
// lanes past the end read clamped texels, inside the texture).
MT_AVX2 void filterAcross(const PairSpan& c, const SpanSetup& s, const int* row, uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i u = fromLanes(s.u, s.du);
    const __m256i du8 = eightSteps(s.du);
    const long long* pairs = reinterpret_cast<const long long*>(row);
    for (int i = 0; i < s.count; i += 8, u = _mm256_add_epi32(u, du8)) {
        __m256i x0, fx;
        columnsOf(c, u, x0, fx);
        int base = _mm256_cvtsi256_si32(x0);
        __m256i p0, p1;
        if (base + 9 <= s.texWidth) {
            // At most one texel per pixel: the eight pairs lie among nine neighbouring texels.
            __m256i at = _mm256_sub_epi32(x0, _mm256_set1_epi32(base));
            p0 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base)),
                                             at);
            p1 = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base + 1)), at);
        } else {
            __m256i index = _mm256_permutevar8x32_epi32(x0, c.order);
            __m256 a = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(index), 4));
            __m256 b =
                _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(index, 1), 4));
            p0 = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            p1 = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        __m256i fxl, fxh;
        spread(fx, fxl, fxh);
        __m256i lo = lerp16(_mm256_unpacklo_epi8(p0, zero), _mm256_unpacklo_epi8(p1, zero), fxl);
        __m256i hi = lerp16(_mm256_unpackhi_epi8(p0, zero), _mm256_unpackhi_epi8(p1, zero), fxh);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
}

} // namespace

template <SpanKind K> MT_AVX2 int runFiltered(SpanSetup& s) {
    const PairSpan c = pairSpanOf(s);
    FilteredRows& f = *s.filtered;
    __m256i rowIndex, fy;
    rowsOf(c, _mm256_set1_epi32(s.v), rowIndex, fy);
    const int* top = reinterpret_cast<const int*>(s.texels) + _mm256_cvtsi256_si32(rowIndex);
    const int* bottom = top + s.texWidth;
    int a = f.slotOf(top, s), b = f.slotOf(bottom, s);
    if (a < 0) {
        a = b == 0 ? 1 : 0;
        filterAcross(c, s, top, t_rows[a]);
        f.keep(a, top, s);
    }
    if (b < 0) {
        b = 1 - a;
        filterAcross(c, s, bottom, t_rows[b]);
        f.keep(b, bottom, s);
    }
    const uint32_t* upper = t_rows[a];
    const uint32_t* lower = t_rows[b];
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i weight = _mm256_set1_epi16(short(_mm256_cvtsi256_si32(fy)));
    const bool mayBeOpaque = s.ta == 255;
    const int count = s.count;
    auto group = [&](int i, bool tail, __m256i mask) __attribute__((target("avx2"), always_inline)) {
        __m256i h0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(upper + i));
        __m256i h1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(lower + i));
        __m256i any = _mm256_or_si256(h0, h1);
        if (_mm256_testz_si256(any, any)) return; // nothing to add: "over" would keep every bit
        __m256i srcLo = lerp16(_mm256_unpacklo_epi8(h0, zero), _mm256_unpacklo_epi8(h1, zero), weight);
        __m256i srcHi = lerp16(_mm256_unpackhi_epi8(h0, zero), _mm256_unpackhi_epi8(h1, zero), weight);
        tinted<K>(c, srcLo, srcHi);
        put(srcLo, srcHi, s.dst + i, tail, mask, mayBeOpaque);
    };
    int done = 0;
    for (; done + 8 <= count; done += 8)
        group(done, false, lanes);
    if (done < count) group(done, true, _mm256_cmpgt_epi32(_mm256_set1_epi32(count - done), lanes));
    return count;
}

template int runFiltered<SpanKind::Texture>(SpanSetup&);
template int runFiltered<SpanKind::TextureAlpha>(SpanSetup&);
template int runFiltered<SpanKind::TextureTint>(SpanSetup&);

} // namespace eng::swr::avx2

#endif
