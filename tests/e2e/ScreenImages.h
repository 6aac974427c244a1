#pragma once
// Reading the program's screenshots: where a scene-file point lands on the window, how much of
// a region changed between two shots, and where pixels of a colour sit.
#include "engine/image/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace e2e {

// The way a screen is laid on a window: the view shows the 960 x 640 design area without
// borders (cropping the longer side), and each screen's layer is scaled by fitScale about the
// design centre so the whole scene stays in sight. margin is how far the backgrounds reach past
// the scene on the cropped-away side.
struct ScreenFit {
    int windowWidth = 960, windowHeight = 640;
    double fitScale = 1;
    double horizontalMargin = 0;

    double viewScale() const { return std::max(windowWidth / 960.0, windowHeight / 640.0); }
    double visibleLeft() const { return (960 - windowWidth / viewScale()) / 2; }
    double visibleBottom() const { return (640 - windowHeight / viewScale()) / 2; }

    // A point of a scene file (layer space) in design units, where script touches are given.
    double worldX(double x) const { return 480 + (x - 480) * fitScale; }
    double worldY(double y) const { return 320 + (y - 320) * fitScale; }
    // A design point as a screenshot pixel (rows from the top).
    int pixelX(double worldX) const { return int(std::lround((worldX - visibleLeft()) * viewScale())); }
    int pixelY(double worldY) const {
        return windowHeight - int(std::lround((worldY - visibleBottom()) * viewScale()));
    }
};

struct PixelRect {
    int left, top, right, bottom; // right and bottom excluded
};

// A layer-space rectangle (centre and size, as scene files give sprites) in screenshot pixels.
inline PixelRect pixelRectOf(const ScreenFit& fit, double centreX, double centreY, double width,
                             double height) {
    PixelRect r;
    r.left = fit.pixelX(fit.worldX(centreX - width / 2));
    r.right = fit.pixelX(fit.worldX(centreX + width / 2));
    r.top = fit.pixelY(fit.worldY(centreY + height / 2));
    r.bottom = fit.pixelY(fit.worldY(centreY - height / 2));
    return r;
}

class Shot {
public:
    bool load(const std::string& path) {
        if (!image_.initWithImageFile(path)) return false;
        return true;
    }
    std::string error() const { return image_.getError(); }
    int width() const { return image_.getWidth(); }
    int height() const { return image_.getHeight(); }
    const uint8_t* at(int x, int y) const {
        return image_.getData().data() + (size_t(y) * size_t(width()) + size_t(x)) * 4;
    }

private:
    eng::Image image_;
};

// Share of the region's pixels that differ clearly (a channel by more than 32) between a and b.
inline double changedShare(const Shot& a, const Shot& b, PixelRect r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min({r.right, a.width(), b.width()});
    r.bottom = std::min({r.bottom, a.height(), b.height()});
    long changed = 0, total = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint8_t *p = a.at(x, y), *q = b.at(x, y);
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int(p[c]) - int(q[c])));
            changed += most > 32;
            ++total;
        }
    return total ? double(changed) / double(total) : 0;
}

struct Centroid {
    long count = 0;
    double x = 0, y = 0;
};

// Where the region's pixels of a colour (as `matches` decides from r, g, b) sit on average.
inline Centroid centroidOf(const Shot& s, PixelRect r, const std::function<bool(int, int, int)>& matches) {
    Centroid c;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, s.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, s.width()); ++x) {
            const uint8_t* p = s.at(x, y);
            if (!matches(p[0], p[1], p[2])) continue;
            ++c.count;
            c.x += x;
            c.y += y;
        }
    if (c.count) {
        c.x /= double(c.count);
        c.y /= double(c.count);
    }
    return c;
}

} // namespace e2e
