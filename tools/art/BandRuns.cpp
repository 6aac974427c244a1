#include "BandRuns.h"

#include <algorithm>

namespace art {

std::vector<BandRun> bandRuns(const RgbaImage& frame, int band, int gapLimit, int minAlpha) {
    std::vector<BandRun> runs;
    band = std::max(1, band);
    for (int top = 0; top < frame.height; top += band) {
        const int bottom = std::min(frame.height, top + band);
        std::vector<int> first(size_t(frame.width), -1), last(size_t(frame.width), -1);
        for (int x = 0; x < frame.width; ++x)
            for (int y = top; y < bottom; ++y)
                if (frame.at(x, y)[3] >= minAlpha) {
                    if (first[size_t(x)] < 0) first[size_t(x)] = y;
                    last[size_t(x)] = y;
                }
        for (int x = 0; x < frame.width;) {
            if (first[size_t(x)] < 0) {
                ++x;
                continue;
            }
            BandRun r{x, x, first[size_t(x)], last[size_t(x)]};
            for (int gap = 0; x < frame.width && gap < gapLimit; ++x) {
                if (first[size_t(x)] < 0) {
                    ++gap;
                    continue;
                }
                gap = 0;
                r.x1 = x;
                r.y0 = std::min(r.y0, first[size_t(x)]);
                r.y1 = std::max(r.y1, last[size_t(x)]);
            }
            runs.push_back(r);
        }
    }
    return runs;
}

} // namespace art
