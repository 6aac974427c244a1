#pragma once
// The software renderer's inner loops: one horizontal run of pixels of one quad. Pixels are
// premultiplied RGBA packed little-endian (R in the low byte); texture coordinates are 16.16
// fixed point in texel units with texel centres at whole numbers.
#include <cstddef>
#include <cstdint>

namespace eng::swr {

constexpr uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

enum class SpanKind {
    SolidOpaque,    // one opaque colour
    SolidBlend,     // one translucent colour
    SolidVarying,   // colour interpolated across the quad
    Texture,        // texture as it is
    TextureAlpha,   // texture times one alpha (white tint)
    TextureTint,    // texture times one colour
    TextureVarying, // texture times an interpolated colour
};

// Texel rows already filtered across for one run of u (which texel row, where the run starts, its
// step and length), kept by the caller from one span of a shape to the next: a sprite drawn larger
// than its art reads each texel row for several rows of pixels. The wide loops keep the filtered
// pixels themselves, per thread; a new record (per shape and band) trusts none of them.
struct SpanSetup;
struct FilteredRows {
    static constexpr int kMaxCount = 4096; // longer spans filter every row afresh
    const void* row[2] = {nullptr, nullptr};
    int32_t u[2] = {}, du[2] = {};
    int count[2] = {};
    // The slot holding this texel row filtered for the span's run of u, or -1.
    int slotOf(const void* texelRow, const SpanSetup& s) const;
    // Records that slot k now holds this texel row filtered for the span's run of u.
    void keep(int k, const void* texelRow, const SpanSetup& s);
};

struct SpanSetup {
    uint32_t* dst = nullptr;
    int count = 0;
    // texture
    const uint8_t* texels = nullptr;
    int texWidth = 0, texHeight = 0;
    int32_t u = 0, v = 0, du = 0, dv = 0;
    // uniform colour, premultiplied (packed and per channel)
    uint32_t tint = 0xFFFFFFFFu;
    uint32_t tr = 255, tg = 255, tb = 255, ta = 255;
    // interpolated colour, premultiplied 0..255 in 16.16
    int32_t c[4] = {}, dc[4] = {};
    // Whether the wide loop may draw this span (see setWideSpansEnabled).
    bool wide = true;
    // Where a span of a shape that is not turned may reuse rows filtered for the span before.
    FilteredRows* filtered = nullptr;
};

inline int FilteredRows::slotOf(const void* texelRow, const SpanSetup& s) const {
    for (int k = 0; k < 2; ++k)
        if (row[k] == texelRow && u[k] == s.u && du[k] == s.du && count[k] >= s.count) return k;
    return -1;
}

inline void FilteredRows::keep(int k, const void* texelRow, const SpanSetup& s) {
    row[k] = texelRow;
    u[k] = s.u;
    du[k] = s.du;
    count[k] = s.count;
}

// Whether the wide loops draw this span through kept rows: not turned, left to right with at
// most one texel per pixel, and short enough for the rows.
inline bool keepsFilteredRows(const SpanSetup& s) {
    return s.filtered && s.dv == 0 && s.du >= 0 && s.du <= 65536 && s.count <= FilteredRows::kMaxCount;
}

// Sets count pixels to one value (clearing and opaque fills), several pixels per store.
void fillPixels(uint32_t* dst, size_t count, uint32_t value);

// Draws one span; advances nothing in s that the caller relies on afterwards.
void runSpan(SpanKind kind, SpanSetup& s);
// The wide (SIMD) loop where the processor has one: draws a leading part of the span (usually
// all of it) and returns how many pixels it drew (0 when it cannot help).
int runSpanWide(SpanKind kind, SpanSetup& s);
// On by default; tests switch it off to compare the wide loop with the portable one. The
// renderer reads it when quads are handed over, so a frame drawn later still honours it.
void setWideSpansEnabled(bool enabled);
bool wideSpansEnabled();

} // namespace eng::swr
