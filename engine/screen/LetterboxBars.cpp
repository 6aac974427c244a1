#include "engine/screen/LetterboxBars.h"

#include "engine/render/software/SoftwareRenderer.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

constexpr int kEdgeDepth = LetterboxBars::kEdgeDepth;
// The smoothing window is the edge's length over this: wider above and below, where a bar is a
// tall stretch of each column (a portrait screen's 320 px) and busy art would streak it.
constexpr int kSideSmoothingDivisor = 12;
constexpr int kTopSmoothingDivisor = 6;
constexpr uint32_t kDimOf256 = 218; // about 85%: the bars sit a shade below the picture

// Averages kEdgeDepth pixels from one edge of the frame, for every screen row (or column) of
// the bar, then a running mean along the edge twice over (a triangle window: no steps where a
// bright spot enters the window), then the dimming.
void edgeColours(const uint8_t* view, size_t pitch, int viewWidth, int viewHeight, bool sides, bool far,
                 int length, std::vector<uint8_t>& out) {
    out.assign(size_t(length) * 4, 0);
    if (length <= 0 || viewWidth <= 0 || viewHeight <= 0 || !view) return;
    const int along = sides ? viewHeight : viewWidth;
    const int across = sides ? viewWidth : viewHeight;
    const int depth = std::min(kEdgeDepth, across);
    std::vector<uint32_t> colours(size_t(length) * 3, 0);
    for (int i = 0; i < length; ++i) {
        const int a = int((int64_t(i) * along) / length);
        uint32_t rgb[3] = {0, 0, 0};
        for (int d = 0; d < depth; ++d) {
            const int c = far ? across - 1 - d : d;
            const int px = sides ? c : a, py = sides ? a : c;
            const uint8_t* p = view + size_t(py) * pitch + size_t(px) * 4;
            for (int k = 0; k < 3; ++k)
                rgb[k] += p[k]; // premultiplied over the opaque clear: the colour as shown
        }
        for (int k = 0; k < 3; ++k)
            colours[size_t(i) * 3 + size_t(k)] = rgb[k] / uint32_t(depth);
    }
    const int radius = std::max(1, length / (sides ? kSideSmoothingDivisor : kTopSmoothingDivisor));
    std::vector<uint32_t> sums(size_t(length + 1) * 3, 0); // prefix sums per channel
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < length; ++i)
            for (int k = 0; k < 3; ++k)
                sums[size_t(i + 1) * 3 + size_t(k)] =
                    sums[size_t(i) * 3 + size_t(k)] + colours[size_t(i) * 3 + size_t(k)];
        for (int i = 0; i < length; ++i) {
            const int lo = std::max(0, i - radius), hi = std::min(length, i + radius + 1);
            for (int k = 0; k < 3; ++k)
                colours[size_t(i) * 3 + size_t(k)] =
                    (sums[size_t(hi) * 3 + size_t(k)] - sums[size_t(lo) * 3 + size_t(k)]) / uint32_t(hi - lo);
        }
    }
    for (int i = 0; i < length; ++i) {
        for (int k = 0; k < 3; ++k)
            out[size_t(i) * 4 + size_t(k)] = uint8_t((colours[size_t(i) * 3 + size_t(k)] * kDimOf256) >> 8);
        out[size_t(i) * 4 + 3] = 255;
    }
}

} // namespace

void LetterboxBars::update(const Letterbox& box, const uint8_t* view, size_t pitch, int viewWidth,
                           int viewHeight) {
    if (box.fillsScreen()) {
        first.clear();
        second.clear();
        return;
    }
    const bool sides = box.barsAtSides();
    const int length = sides ? box.screenHeight : box.screenWidth;
    edgeColours(view, pitch, viewWidth, viewHeight, sides, false, length, first);
    edgeColours(view, pitch, viewWidth, viewHeight, sides, true, length, second);
}

} // namespace eng
