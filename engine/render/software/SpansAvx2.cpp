// Eight pixels at a time for the textured spans that fill most of a frame (sprites and
// particles with one tint), on processors with AVX2; chosen at run time, so the build itself
// stays for any x86-64. Same arithmetic as the portable loop: bilinear weights in 1/256,
// products divided by 255 with rounding, premultiplied "over".
#include "engine/render/software/Spans.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "engine/render/software/SpansAvx2.h"

namespace eng::swr {

namespace {

using namespace avx2;

template <SpanKind K> MT_AVX2 int run8(SpanSetup& s) {
    const int* tex = reinterpret_cast<const int*>(s.texels);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wmax = _mm256_set1_epi32(s.texWidth - 1), hmax = _mm256_set1_epi32(s.texHeight - 1);
    const __m256i width = _mm256_set1_epi32(s.texWidth);
    const __m256i mask8 = _mm256_set1_epi32(0xFF);
    const __m256i one = _mm256_set1_epi32(1);
    // The tint per channel, for both pixels of a 64-bit half lane.
    const __m256i tint =
        _mm256_setr_epi16(short(s.tr), short(s.tg), short(s.tb), short(s.ta), short(s.tr), short(s.tg),
                          short(s.tb), short(s.ta), short(s.tr), short(s.tg), short(s.tb), short(s.ta),
                          short(s.tr), short(s.tg), short(s.tb), short(s.ta));
    const __m256i alpha = _mm256_set1_epi16(short(s.ta));
    const __m256i c255 = _mm256_set1_epi16(255);
    __m256i u = fromLanes(s.u, s.du);
    __m256i v = fromLanes(s.v, s.dv);
    const __m256i du8 = eightSteps(s.du);
    const __m256i dv8 = eightSteps(s.dv);
    uint32_t* dst = s.dst;
    int done = 0;
    for (; done + 8 <= s.count;
         done += 8, dst += 8, u = _mm256_add_epi32(u, du8), v = _mm256_add_epi32(v, dv8)) {
        __m256i x0 = _mm256_srai_epi32(u, 16), y0 = _mm256_srai_epi32(v, 16);
        __m256i x1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(x0, one), zero), wmax);
        __m256i y1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(y0, one), zero), hmax);
        x0 = _mm256_min_epi32(_mm256_max_epi32(x0, zero), wmax);
        y0 = _mm256_min_epi32(_mm256_max_epi32(y0, zero), hmax);
        __m256i row0 = _mm256_mullo_epi32(y0, width), row1 = _mm256_mullo_epi32(y1, width);
        __m256i p00 = _mm256_i32gather_epi32(tex, _mm256_add_epi32(row0, x0), 4);
        __m256i p01 = _mm256_i32gather_epi32(tex, _mm256_add_epi32(row0, x1), 4);
        __m256i p10 = _mm256_i32gather_epi32(tex, _mm256_add_epi32(row1, x0), 4);
        __m256i p11 = _mm256_i32gather_epi32(tex, _mm256_add_epi32(row1, x1), 4);
        __m256i any = _mm256_or_si256(_mm256_or_si256(p00, p01), _mm256_or_si256(p10, p11));
        if (_mm256_testz_si256(any, any)) continue; // eight transparent pixels

        __m256i fxl, fxh, fyl, fyh;
        spread(_mm256_and_si256(_mm256_srli_epi32(u, 8), mask8), fxl, fxh);
        spread(_mm256_and_si256(_mm256_srli_epi32(v, 8), mask8), fyl, fyh);
        __m256i srcLo =
            lerp16(lerp16(_mm256_unpacklo_epi8(p00, zero), _mm256_unpacklo_epi8(p01, zero), fxl),
                   lerp16(_mm256_unpacklo_epi8(p10, zero), _mm256_unpacklo_epi8(p11, zero), fxl), fyl);
        __m256i srcHi =
            lerp16(lerp16(_mm256_unpackhi_epi8(p00, zero), _mm256_unpackhi_epi8(p01, zero), fxh),
                   lerp16(_mm256_unpackhi_epi8(p10, zero), _mm256_unpackhi_epi8(p11, zero), fxh), fyh);
        if constexpr (K == SpanKind::TextureAlpha) {
            srcLo = div255(_mm256_mullo_epi16(srcLo, alpha));
            srcHi = div255(_mm256_mullo_epi16(srcHi, alpha));
        } else if constexpr (K == SpanKind::TextureTint) {
            srcLo = div255(_mm256_mullo_epi16(srcLo, tint));
            srcHi = div255(_mm256_mullo_epi16(srcHi, tint));
        }
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
        __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
        dLo =
            _mm256_add_epi16(srcLo, div255(_mm256_mullo_epi16(dLo, _mm256_sub_epi16(c255, alphaOf(srcLo)))));
        dHi =
            _mm256_add_epi16(srcHi, div255(_mm256_mullo_epi16(dHi, _mm256_sub_epi16(c255, alphaOf(srcHi)))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_packus_epi16(dLo, dHi));
    }
    return done;
}

// The four texels under each of eight pixels, in pixel order.
struct Footprints {
    __m256i p00, p01, p10, p11;
};

// The two pairs of every pixel, fetched one 64-bit load at a time: quicker than four gathers on
// the processors measured. Pixels 0, 1, 4, 5 into one register, 2, 3, 6, 7 into the other: shuffle_ps
// then puts each texel of the footprint back in pixel order.
MT_AVX2_INLINE void loadPairs(const PairSpan& c, __m256i x0, __m256i rowIndex, Footprints& f) {
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(x0, rowIndex));
    const int* upper = reinterpret_cast<const int*>(c.tex);
    const int* lower = upper + _mm256_cvtsi256_si32(c.width);
    auto two = [&](const int* from, int i, int j) __attribute__((target("avx2"), always_inline)) {
        __m128d lo = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + at[i])));
        return _mm_castpd_si128(_mm_loadh_pd(lo, reinterpret_cast<const double*>(from + at[j])));
    };
    auto four = [&](const int* from, int i, int j, int k, int l)
        __attribute__((target("avx2"), always_inline)) {
        return _mm256_castsi256_ps(
            _mm256_inserti128_si256(_mm256_castsi128_si256(two(from, i, j)), two(from, k, l), 1));
    };
    __m256 a0 = four(upper, 0, 1, 4, 5), b0 = four(upper, 2, 3, 6, 7);
    __m256 a1 = four(lower, 0, 1, 4, 5), b1 = four(lower, 2, 3, 6, 7);
    f.p00 = _mm256_castps_si256(_mm256_shuffle_ps(a0, b0, _MM_SHUFFLE(2, 0, 2, 0)));
    f.p01 = _mm256_castps_si256(_mm256_shuffle_ps(a0, b0, _MM_SHUFFLE(3, 1, 3, 1)));
    f.p10 = _mm256_castps_si256(_mm256_shuffle_ps(a1, b1, _MM_SHUFFLE(2, 0, 2, 0)));
    f.p11 = _mm256_castps_si256(_mm256_shuffle_ps(a1, b1, _MM_SHUFFLE(3, 1, 3, 1)));
}

// A sprite neither turned nor shrunk: the eight pairs of a row lie among nine neighbouring
// texels from column base on, so two loads and a permute per row replace the gathers.
MT_AVX2_INLINE void windowPairs(__m256i x0, int base, const int* row0, const int* row1, Footprints& f) {
    __m256i at = _mm256_sub_epi32(x0, _mm256_set1_epi32(base));
    const __m256i* r0 = reinterpret_cast<const __m256i*>(row0 + base);
    const __m256i* r0next = reinterpret_cast<const __m256i*>(row0 + base + 1);
    const __m256i* r1 = reinterpret_cast<const __m256i*>(row1 + base);
    const __m256i* r1next = reinterpret_cast<const __m256i*>(row1 + base + 1);
    f.p00 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(r0), at);
    f.p01 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(r0next), at);
    f.p10 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(r1), at);
    f.p11 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(r1next), at);
}

// A sprite not turned and shrunk at most by half (a common case: art drawn a little smaller than
// it was painted): the eight pairs of a row lie among seventeen neighbouring texels, so four
// loads, permutes and a blend per row replace the gathers.
MT_AVX2_INLINE void window16Pairs(__m256i x0, int base, const int* row0, const int* row1, Footprints& f) {
    __m256i at = _mm256_sub_epi32(x0, _mm256_set1_epi32(base));
    __m256i high = _mm256_cmpgt_epi32(at, _mm256_set1_epi32(7)); // lanes reading texels 8..16
    auto pick = [&](const int* from) __attribute__((target("avx2"), always_inline)) {
        __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8));
        return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, at), _mm256_permutevar8x32_epi32(hi, at),
                                  high);
    };
    f.p00 = pick(row0 + base);
    f.p01 = pick(row0 + base + 1);
    f.p10 = pick(row1 + base);
    f.p11 = pick(row1 + base + 1);
}

// Premultiplied, tinted bilinear samples of eight pixels, as 16-bit channels (pixels 0, 1, 4, 5
// in lo, 2, 3, 6, 7 in hi, as unpacklo / unpackhi leave them). False when all 32 texels are
// transparent.
template <SpanKind K>
MT_AVX2_INLINE bool filter(const PairSpan& c, const Footprints& f, __m256i fx, __m256i fy, __m256i& srcLo,
                           __m256i& srcHi) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i any = _mm256_or_si256(_mm256_or_si256(f.p00, f.p01), _mm256_or_si256(f.p10, f.p11));
    if (_mm256_testz_si256(any, any)) return false;
    __m256i fxl, fxh, fyl, fyh;
    spread(fx, fxl, fxh);
    spread(fy, fyl, fyh);
    srcLo = lerp16(lerp16(_mm256_unpacklo_epi8(f.p00, zero), _mm256_unpacklo_epi8(f.p01, zero), fxl),
                   lerp16(_mm256_unpacklo_epi8(f.p10, zero), _mm256_unpacklo_epi8(f.p11, zero), fxl), fyl);
    srcHi = lerp16(lerp16(_mm256_unpackhi_epi8(f.p00, zero), _mm256_unpackhi_epi8(f.p01, zero), fxh),
                   lerp16(_mm256_unpackhi_epi8(f.p10, zero), _mm256_unpackhi_epi8(f.p11, zero), fxh), fyh);
    tinted<K>(c, srcLo, srcHi);
    return true;
}

// The whole span, the last few pixels through masked loads and stores. Needs a texture of at
// least 2 x 2 texels. Flat: v does not change along the span (a sprite that is not turned).
template <SpanKind K, bool Flat> MT_AVX2 int runPairs(SpanSetup& s) {
    const PairSpan c = pairSpanOf(s);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i u = fromLanes(s.u, s.du);
    __m256i v = fromLanes(s.v, s.dv);
    const __m256i du8 = eightSteps(s.du);
    const __m256i dv8 = eightSteps(s.dv);
    // Only a full tint alpha can leave whole groups opaque: those are stored without blending.
    const bool mayBeOpaque = s.ta == 255;
    // Within a row, left to right, at most one (two) texels per pixel: the window loads can serve.
    const bool window = Flat && s.du >= 0 && s.du <= 65536;
    const bool window16 = Flat && s.du > 65536 && s.du <= 131072;
    const int* texels = reinterpret_cast<const int*>(s.texels);
    const int* row0 = texels;
    const int* row1 = texels;
    __m256i rowIndex, fy;
    if constexpr (Flat) {
        rowsOf(c, v, rowIndex, fy); // one pair of texel rows for the whole span
        row0 = texels + _mm256_cvtsi256_si32(rowIndex);
        row1 = row0 + s.texWidth;
    }
    uint32_t* dst = s.dst;
    const int count = s.count;
    // One group of eight pixels; a tail group stores only the lanes that mask keeps.
    auto group = [&](__m256i uHere, __m256i vHere, uint32_t * out, bool tail, __m256i mask)
        __attribute__((target("avx2"), always_inline)) {
        if constexpr (!Flat) rowsOf(c, vHere, rowIndex, fy);
        __m256i x0, fx;
        columnsOf(c, uHere, x0, fx);
        Footprints f;
        int base = _mm256_cvtsi256_si32(x0);
        if (window && base + 9 <= s.texWidth)
            windowPairs(x0, base, row0, row1, f);
        else if (window16 && base + 17 <= s.texWidth)
            window16Pairs(x0, base, row0, row1, f);
        else
            loadPairs(c, x0, rowIndex, f);
        __m256i srcLo, srcHi;
        if (filter<K>(c, f, fx, fy, srcLo, srcHi)) put(srcLo, srcHi, out, tail, mask, mayBeOpaque);
    };
    int done = 0;
    for (; done + 8 <= count; done += 8, dst += 8) {
        group(u, v, dst, false, lanes);
        u = _mm256_add_epi32(u, du8);
        if constexpr (!Flat) v = _mm256_add_epi32(v, dv8);
    }
    // Lanes past the end sample clamped texels (always inside the texture) and are not stored.
    if (done < count) group(u, v, dst, true, _mm256_cmpgt_epi32(_mm256_set1_epi32(count - done), lanes));
    return count;
}

template <SpanKind K> MT_AVX2 int runWide(SpanSetup& s) {
    if (s.texWidth < 2 || s.texHeight < 2) return s.count < 8 ? 0 : run8<K>(s);
    if (s.dv != 0) return runPairs<K, false>(s);
    if (keepsFilteredRows(s)) return runFiltered<K>(s);
    return runPairs<K, true>(s);
}

bool haveAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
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
    if (!s.wide || !haveAvx2() || s.count <= 0) return 0;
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

#elif !defined(__wasm_simd128__) // SIMD128: SpansSimd128.cpp

namespace eng::swr {
int runSpanWide(SpanKind, SpanSetup&) {
    return 0;
}
void setWideSpansEnabled(bool) {}
bool wideSpansEnabled() {
    return false;
}
} // namespace eng::swr

#endif
