#pragma once
// The one rule for fingers and the letterbox's bars, for the window's fingers and mouse and for
// scripted fingers alike: a finger that lands in a bar touches nothing, now or when it moves on
// or lifts; one that lands in the view and slides into a bar ends normally.
#include "engine/math/Geometry.h"
#include "engine/screen/Letterbox.h"

#include <vector>

namespace eng {

class BarFingers {
public:
    // Whether a finger landing at this screen pixel (origin top-left, bars included) touches:
    // not in a bar. (Only a script can name a point off the screen; such a point is kept.)
    // The window asks only this: a finger it drops gets no id, so its moves and lift go too.
    static bool lands(const Letterbox& box, Vec2 screenPixel) {
        const bool onScreen = screenPixel.x >= 0 && screenPixel.y >= 0 &&
                              screenPixel.x < float(box.screenWidth) &&
                              screenPixel.y < float(box.screenHeight);
        return !onScreen || box.contains(screenPixel);
    }
    // For fingers known by their ids (scripts): a finger goes down at a screen pixel; whether it
    // is kept. A finger dropped here stays dropped until it lifts.
    bool down(int id, const Letterbox& box, Vec2 screenPixel);
    // A move of the finger: whether it goes through.
    bool moves(int id) const;
    // The finger lifts or is cancelled: whether that goes through; the finger is forgotten.
    bool lifts(int id);
    void clear() { dropped_.clear(); }

private:
    std::vector<int> dropped_; // fingers down in a bar
};

} // namespace eng
