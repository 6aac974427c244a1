#include "engine/screen/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace eng {

double Letterbox::launchRatio(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return kWidestViewRatio;
    return std::clamp(double(screenWidth) / double(screenHeight), kNarrowestViewRatio, kWidestViewRatio);
}

Letterbox Letterbox::fit(int screenWidth, int screenHeight, double ratio) {
    Letterbox b;
    b.screenWidth = std::max(screenWidth, 0);
    b.screenHeight = std::max(screenHeight, 0);
    if (b.screenWidth == 0 || b.screenHeight == 0 || !(ratio > 0) || !std::isfinite(ratio)) {
        b.width = b.screenWidth;
        b.height = b.screenHeight;
        return b;
    }
    // A hair of slack, so a screen of exactly the ratio is not shaved by a pixel.
    constexpr double kSlack = 1e-6;
    if (double(b.screenWidth) > double(b.screenHeight) * ratio + kSlack) {
        // Wider than the ratio: full height, bars at the sides; rounding down keeps it narrow enough.
        b.height = b.screenHeight;
        b.width = std::clamp(int(std::floor(double(b.screenHeight) * ratio + kSlack)), 1, b.screenWidth);
    } else {
        // Narrower or equal: full width, bars above and below; rounding up keeps it from being wider.
        b.width = b.screenWidth;
        b.height = std::clamp(int(std::ceil(double(b.screenWidth) / ratio - kSlack)), 1, b.screenHeight);
    }
    b.x = (b.screenWidth - b.width) / 2;
    b.y = (b.screenHeight - b.height) / 2;
    return b;
}

} // namespace eng
