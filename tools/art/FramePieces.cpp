#include "FramePieces.h"

#include "BandRuns.h"

#include <algorithm>
#include <cstdlib>

namespace art {

std::vector<PieceRect> framePieces(const RgbaImage& frame, int scale) {
    std::vector<PieceRect> pieces;
    const int band = kPieceBand * scale, gapLimit = kPieceGap * scale, slack = 2 * scale;
    for (const BandRun& run : bandRuns(frame, band, gapLimit, 1)) {
        PieceRect r{run.x0, run.y0, run.x1 - run.x0 + 1, run.y1 - run.y0 + 1};
        // Joined to the piece above when it ends on this band's first row and spans about the
        // same columns: the few pixels gained cost less than another quad.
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
    return pieces;
}

} // namespace art
