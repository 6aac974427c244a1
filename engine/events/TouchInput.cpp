#include "engine/events/TouchInput.h"

#include "engine/events/EventDispatcher.h"

#include <algorithm>

namespace eng {

TouchInput& TouchInput::instance() {
    static TouchInput t;
    return t;
}

void TouchInput::touchesBegan(const std::vector<Point>& points) {
    std::vector<Touch*> fresh;
    for (const Point& p : points) {
        bool known =
            std::any_of(active_.begin(), active_.end(), [&](Touch* t) { return t->getId() == p.id; });
        if (known) continue; // a second down for a finger already down is a driver glitch
        Touch* t = Touch::create(p.id, p.location);
        t->retain();
        active_.push_back(t);
        fresh.push_back(t);
    }
    if (fresh.empty()) return;
    EventTouch ev(EventTouch::EventCode::BEGAN, fresh);
    EventDispatcher::instance().dispatchTouchEvent(ev);
}

void TouchInput::touchesMoved(const std::vector<Point>& points) {
    std::vector<Touch*> moved;
    for (const Point& p : points) {
        for (Touch* t : active_) {
            if (t->getId() != p.id) continue;
            t->moveTo(p.location);
            moved.push_back(t);
        }
    }
    if (moved.empty()) return;
    EventTouch ev(EventTouch::EventCode::MOVED, moved);
    EventDispatcher::instance().dispatchTouchEvent(ev);
}

void TouchInput::finish(const std::vector<Point>& points, EventTouch::EventCode code) {
    std::vector<Touch*> done;
    for (const Point& p : points) {
        auto it = std::find_if(active_.begin(), active_.end(), [&](Touch* t) { return t->getId() == p.id; });
        if (it == active_.end()) continue;
        (*it)->moveTo(p.location);
        done.push_back(*it);
        active_.erase(it);
    }
    if (done.empty()) return;
    EventTouch ev(code, done);
    EventDispatcher::instance().dispatchTouchEvent(ev);
    for (Touch* t : done)
        t->release();
}

void TouchInput::touchesEnded(const std::vector<Point>& points) {
    finish(points, EventTouch::EventCode::ENDED);
}

void TouchInput::touchesCancelled(const std::vector<Point>& points) {
    finish(points, EventTouch::EventCode::CANCELLED);
}

void TouchInput::cancelAll() {
    std::vector<Point> all;
    for (Touch* t : active_)
        all.push_back({t->getId(), t->getLocation()});
    touchesCancelled(all);
}

} // namespace eng
