#include "HitAreas.h"

#include "BandRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace art {

namespace {

// Neighbouring bands whose rectangles span nearly the same columns become one rectangle.
void mergeDown(std::vector<HitRect>& rects, HitRect r) {
    constexpr int kSlack = 2;
    for (HitRect& q : rects) {
        bool touching = r.y <= q.y + q.height && q.y <= r.y + r.height;
        if (touching && std::abs(q.x - r.x) <= kSlack && std::abs(q.x + q.width - r.x - r.width) <= kSlack) {
            int x0 = std::min(q.x, r.x), x1 = std::max(q.x + q.width, r.x + r.width);
            int y0 = std::min(q.y, r.y), y1 = std::max(q.y + q.height, r.y + r.height);
            q = {x0, y0, x1 - x0, y1 - y0};
            return;
        }
    }
    rects.push_back(r);
}

} // namespace

std::vector<HitRect> hitRects(const RgbaImage& frame, float scaleX, float scaleY) {
    std::vector<HitRect> rects;
    const int band = int(kHitBand * scaleY), margin = int(std::ceil(kHitMargin * scaleX));
    const int marginY = int(std::ceil(kHitMargin * scaleY));
    // Frame size in design units, rounded up.
    const int unitsW = int(std::ceil(float(frame.width) / scaleX)),
              unitsH = int(std::ceil(float(frame.height) / scaleY));
    auto unitsX = [&](int px, bool up) {
        return int(up ? std::ceil(float(px) / scaleX) : std::floor(float(px) / scaleX));
    };
    auto unitsY = [&](int px, bool up) {
        return int(up ? std::ceil(float(px) / scaleY) : std::floor(float(px) / scaleY));
    };
    for (const BandRun& r : bandRuns(frame, band, 2 * margin, kHitAlpha)) {
        // Pixels to design units, outwards.
        int ux0 = std::max(0, unitsX(r.x0 - margin, false));
        int uy0 = std::max(0, unitsY(r.y0 - marginY, false));
        int ux1 = std::min(unitsW, unitsX(r.x1 + 1 + margin, true));
        int uy1 = std::min(unitsH, unitsY(r.y1 + 1 + marginY, true));
        mergeDown(rects, {ux0, uy0, ux1 - ux0, uy1 - uy0});
    }
    return rects;
}

} // namespace art
