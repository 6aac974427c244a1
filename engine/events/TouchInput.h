#pragma once
// Turns a platform's finger reports into the touch events the dispatcher delivers.
#include "engine/events/Event.h"
#include "engine/events/Touch.h"

#include <vector>

namespace eng {

// Turns raw finger reports (design-space points, stable ids) into touch events: one event per
// kind with all fingers of that kind, in the order they were reported.
class TouchInput {
public:
    static TouchInput& instance();
    struct Point {
        int id;
        Vec2 location;
    };
    void touchesBegan(const std::vector<Point>& points);
    void touchesMoved(const std::vector<Point>& points);
    void touchesEnded(const std::vector<Point>& points);
    void touchesCancelled(const std::vector<Point>& points);
    // Cancels every finger still down (the app went to the background, or a scene switch reset).
    void cancelAll();
    size_t activeCount() const { return active_.size(); }

private:
    void finish(const std::vector<Point>& points, EventTouch::EventCode code);
    std::vector<Touch*> active_;
};

} // namespace eng
