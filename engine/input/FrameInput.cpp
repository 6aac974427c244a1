#include "engine/input/FrameInput.h"

#include <algorithm>

namespace eng {

namespace {
using Points = std::vector<TouchInput::Point>;

TouchInput::Point* find(Points& list, int id) {
    auto it = std::find_if(list.begin(), list.end(), [&](const TouchInput::Point& p) { return p.id == id; });
    return it == list.end() ? nullptr : &*it;
}
} // namespace

void TouchBatcher::Round::clear() {
    began.clear();
    moved.clear();
    ended.clear();
    cancelled.clear();
}

TouchBatcher::Round& TouchBatcher::fresh() {
    if (used_ == rounds_.size()) rounds_.emplace_back();
    Round& r = rounds_[used_++];
    r.clear();
    return r;
}

TouchBatcher::Round& TouchBatcher::current() {
    return used_ == 0 ? fresh() : rounds_[used_ - 1];
}

void TouchBatcher::down(int id, Vec2 location) {
    Round* r = &current();
    // Down again after an up in this round: it must reach listeners after that up.
    if (find(r->ended, id) || find(r->cancelled, id) || find(r->began, id)) r = &fresh();
    r->began.push_back({id, location});
}

void TouchBatcher::move(int id, Vec2 location) {
    Round& r = current();
    if (TouchInput::Point* p = find(r.moved, id))
        p->location = location;
    else
        r.moved.push_back({id, location});
}

void TouchBatcher::up(int id, Vec2 location) {
    current().ended.push_back({id, location});
}

void TouchBatcher::cancel(int id, Vec2 location) {
    current().cancelled.push_back({id, location});
}

void TouchBatcher::deliver(TouchInput& input) {
    for (size_t i = 0; i < used_; ++i) {
        Round& r = rounds_[i];
        if (!r.began.empty()) input.touchesBegan(r.began);
        if (!r.moved.empty()) input.touchesMoved(r.moved);
        if (!r.ended.empty()) input.touchesEnded(r.ended);
        if (!r.cancelled.empty()) input.touchesCancelled(r.cancelled);
    }
    clear();
}

void TouchBatcher::clear() {
    for (size_t i = 0; i < used_; ++i)
        rounds_[i].clear();
    used_ = 0;
}

void FrameInput::deliver(TouchInput& input, EventDispatcher& dispatcher) {
    touches.deliver(input);
    for (const KeyStroke& k : keys) {
        EventKeyboard ev(k.code, k.pressed, k.scancode);
        dispatcher.dispatchKeyboardEvent(ev);
    }
    keys.clear();
}

void FrameInput::clear() {
    touches.clear();
    keys.clear();
    quit = windowLost = toBackground = toForeground = resized = exposed = false;
    width = height = 0;
}

} // namespace eng
