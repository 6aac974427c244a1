#include "FramePieces.h"

#include <algorithm>
#include <cstdlib>

namespace art {

std::vector<PieceRect> framePieces(const RgbaImage& frame, int scale) {
    std::vector<PieceRect> pieces;
    const int band = kPieceBand * scale, gapLimit = kPieceGap * scale, slack = 2 * scale;
    for (int top = 0; top < frame.height; top += band) {
        const int bottom = std::min(frame.height, top + band);
        std::vector<int> first(size_t(frame.width), -1), last(size_t(frame.width), -1);
        for (int x = 0; x < frame.width; ++x)
            for (int y = top; y < bottom; ++y)
                if (frame.at(x, y)[3] != 0) {
                    if (first[size_t(x)] < 0) first[size_t(x)] = y;
                    last[size_t(x)] = y;
                }
        for (int x = 0; x < frame.width;) {
            if (first[size_t(x)] < 0) {
                ++x;
                continue;
            }
            int x0 = x, x1 = x, y0 = first[size_t(x)], y1 = last[size_t(x)];
            for (int gap = 0; x < frame.width && gap < gapLimit; ++x) {
                if (first[size_t(x)] < 0) {
                    ++gap;
                    continue;
                }
                gap = 0;
                x1 = x;
                y0 = std::min(y0, first[size_t(x)]);
                y1 = std::max(y1, last[size_t(x)]);
            }
            PieceRect r{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
            // Joined to the piece above when it ends on this band's first row and spans about
            // the same columns: the few pixels gained cost less than another quad.
            auto above = std::find_if(pieces.begin(), pieces.end(), [&](const PieceRect& q) {
                return q.y + q.height == r.y && std::abs(q.x - r.x) <= slack &&
                       std::abs(q.x + q.width - r.x - r.width) <= slack;
            });
            if (above == pieces.end()) {
                pieces.push_back(r);
                continue;
            }
            int left = std::min(above->x, r.x), right = std::max(above->x + above->width, r.x + r.width);
            *above = {left, above->y, right - left, r.y + r.height - above->y};
        }
    }
    return pieces;
}

} // namespace art
