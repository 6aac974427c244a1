#include "engine/screen/LetterboxBars.h"

#include "engine/image/Image.h"
#include "engine/render/software/SoftwareRenderer.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

constexpr int kEdgeDepth = LetterboxBars::kEdgeDepth;
constexpr int kSmoothingDivisor = 12; // the smoothing window is the edge's length over this
constexpr uint32_t kDimOf256 = 218;   // about 85%: the bars sit a shade below the picture

// Averages kEdgeDepth pixels from one edge of the frame, for every screen row (or column) of
// the bar, then a running mean along the edge, then the dimming.
void edgeColours(const uint8_t* view, size_t pitch, int viewWidth, int viewHeight, bool sides, bool far,
                 int length, std::vector<uint8_t>& out) {
    out.assign(size_t(length) * 4, 0);
    if (length <= 0 || viewWidth <= 0 || viewHeight <= 0 || !view) return;
    const int along = sides ? viewHeight : viewWidth;
    const int across = sides ? viewWidth : viewHeight;
    const int depth = std::min(kEdgeDepth, across);
    std::vector<uint32_t> sums(size_t(length + 1) * 3, 0); // prefix sums per channel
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
            sums[size_t(i + 1) * 3 + size_t(k)] = sums[size_t(i) * 3 + size_t(k)] + rgb[k] / uint32_t(depth);
    }
    const int radius = std::max(1, length / kSmoothingDivisor);
    for (int i = 0; i < length; ++i) {
        const int lo = std::max(0, i - radius), hi = std::min(length, i + radius + 1);
        for (int k = 0; k < 3; ++k) {
            const uint32_t mean =
                (sums[size_t(hi) * 3 + size_t(k)] - sums[size_t(lo) * 3 + size_t(k)]) / uint32_t(hi - lo);
            out[size_t(i) * 4 + size_t(k)] = uint8_t((mean * kDimOf256) >> 8);
        }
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

std::vector<uint8_t> composeScreen(const Letterbox& box, const SoftwareRenderer& frame) {
    const size_t screenPitch = size_t(box.screenWidth) * 4;
    std::vector<uint8_t> screen(screenPitch * size_t(box.screenHeight), 0);
    const uint8_t* view = frame.framebuffer();
    LetterboxBars bars;
    bars.update(box, view, frame.pitch(), frame.width(), frame.height());
    const bool sides = box.barsAtSides();
    for (int y = 0; y < box.screenHeight; ++y) {
        uint8_t* row = screen.data() + size_t(y) * screenPitch;
        for (int x = 0; x < box.screenWidth; ++x) {
            uint8_t* out = row + size_t(x) * 4;
            const int vx = x - box.x, vy = y - box.y;
            if (vx >= 0 && vy >= 0 && vx < box.width && vy < box.height) {
                if (vx >= frame.width() || vy >= frame.height()) continue;
                const uint8_t* p = view + size_t(vy) * frame.pitch() + size_t(vx) * 4;
                const uint32_t a = p[3];
                for (int k = 0; k < 3; ++k) // the framebuffer is premultiplied, PNG straight
                    out[k] = a == 255 || a == 0 ? p[k]
                                                : uint8_t(std::min<uint32_t>(255, (p[k] * 255u + a / 2) / a));
                out[3] = uint8_t(a);
                continue;
            }
            const bool isFirst = sides ? vx < 0 : vy < 0;
            const std::vector<uint8_t>& bar = isFirst ? bars.first : bars.second;
            const size_t i = size_t(sides ? y : x) * 4;
            if (i + 4 <= bar.size()) std::memcpy(out, bar.data() + i, 4);
        }
    }
    return screen;
}

bool saveScreenPNG(const SoftwareRenderer& frame, const Letterbox& box, const std::string& path,
                   std::string* error) {
    if (box.fillsScreen() || box.screenWidth <= 0 || box.screenHeight <= 0) return frame.savePNG(path, error);
    std::vector<uint8_t> screen = composeScreen(box, frame);
    Image image;
    if (!image.initWithRawData(box.screenWidth, box.screenHeight, screen.data()) || !image.saveToFile(path)) {
        if (error) *error = "cannot write " + path + ": " + image.getError();
        return false;
    }
    return true;
}

} // namespace eng
