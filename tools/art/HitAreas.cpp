#include "HitAreas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace art {

namespace {

bool drawn(const RgbaImage& img, int x, int y) {
    return img.at(x, y)[3] >= kHitAlpha;
}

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
    const int band = std::max(1, int(kHitBand * scaleY)), margin = int(std::ceil(kHitMargin * scaleX));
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
    for (int top = 0; top < frame.height; top += band) {
        const int bottom = std::min(frame.height, top + band);
        std::vector<int> rowMin(size_t(frame.width), -1), rowMax(size_t(frame.width), -1);
        for (int x = 0; x < frame.width; ++x)
            for (int y = top; y < bottom; ++y)
                if (drawn(frame, x, y)) {
                    if (rowMin[size_t(x)] < 0) rowMin[size_t(x)] = y;
                    rowMax[size_t(x)] = y;
                }
        for (int x = 0; x < frame.width;) {
            if (rowMin[size_t(x)] < 0) {
                ++x;
                continue;
            }
            int first = x, last = x, y0 = rowMin[size_t(x)], y1 = rowMax[size_t(x)];
            for (int gap = 0; x < frame.width && gap < 2 * margin; ++x) {
                if (rowMin[size_t(x)] < 0) {
                    ++gap;
                    continue;
                }
                gap = 0;
                last = x;
                y0 = std::min(y0, rowMin[size_t(x)]);
                y1 = std::max(y1, rowMax[size_t(x)]);
            }
            // Pixels to design units, outwards.
            int ux0 = std::max(0, unitsX(first - margin, false));
            int uy0 = std::max(0, unitsY(y0 - marginY, false));
            int ux1 = std::min(unitsW, unitsX(last + 1 + margin, true));
            int uy1 = std::min(unitsH, unitsY(y1 + 1 + marginY, true));
            mergeDown(rects, {ux0, uy0, ux1 - ux0, uy1 - uy0});
        }
    }
    return rects;
}

} // namespace art
