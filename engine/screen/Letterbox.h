#pragma once
// Where the view sits on the screen (the window, or a headless run's --size): a rectangle of
// a fixed ratio, as large as fits and centred, with bars beside it (pillarbox) or above and
// below it (letterbox). The view's frame is this rectangle's size, so a screen wider than the
// widest ratio the layouts are made for never reaches the toy, and a resized window keeps the
// launch ratio. Presentation draws the view here; input maps screen pixels through it.
#include "engine/math/Geometry.h"

namespace eng {

// The widest view the toy's layouts are made for (its fitting stops shrinking there); wider
// screens get side bars instead of a cut-off picture.
inline constexpr double kWidestViewRatio = 1.775;
// The narrowest (5:4, where the toy's vertical margins meet the screen's edges exactly); taller
// screens, a window stood on end, get bars above and below instead of bare space.
inline constexpr double kNarrowestViewRatio = 1.25;

struct Letterbox {
    int screenWidth = 0, screenHeight = 0;   // the whole screen, in pixels
    int x = 0, y = 0, width = 0, height = 0; // the view on it; origin top-left, y down

    // The screen's own ratio, kept between kNarrowestViewRatio and kWidestViewRatio: the ratio a
    // launch keeps.
    static double launchRatio(int screenWidth, int screenHeight);
    // The largest rectangle of that ratio on the screen, centred. Whole pixels; the side that
    // is rounded is rounded so that the view is never wider than ratio (by more than a pixel's
    // rounding of the other side) and never leaves the screen. At least 1 x 1 on a real screen.
    static Letterbox fit(int screenWidth, int screenHeight, double ratio);
    // fit() at the launch ratio.
    static Letterbox atLaunch(int screenWidth, int screenHeight) {
        return fit(screenWidth, screenHeight, launchRatio(screenWidth, screenHeight));
    }

    Size viewSize() const { return Size(float(width), float(height)); }
    bool fillsScreen() const { return width == screenWidth && height == screenHeight; }
    // Bars left and right (true) or above and below (false); meaningless when fillsScreen().
    bool barsAtSides() const { return width < screenWidth; }
    // A screen pixel inside the view (bars excluded).
    bool contains(Vec2 screenPixel) const {
        return screenPixel.x >= float(x) && screenPixel.x < float(x + width) && screenPixel.y >= float(y) &&
               screenPixel.y < float(y + height);
    }
    // Screen pixel to view pixel (both origin top-left); the view is drawn 1:1, never scaled.
    Vec2 toView(Vec2 screenPixel) const { return Vec2(screenPixel.x - float(x), screenPixel.y - float(y)); }
};

} // namespace eng
