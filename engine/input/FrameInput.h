#pragma once
// What reached the program during one frame, from the window or from a script, delivered in
// one go before the frame's update: one touch event per kind (began, moved, ended, cancelled)
// holding every finger of that kind in the order the fingers were first reported, then the keys.
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"

#include <vector>

namespace eng {

class TouchBatcher {
public:
    void down(int id, Vec2 location);
    // Several moves of one finger in a frame keep its first place and its latest location.
    void move(int id, Vec2 location);
    void up(int id, Vec2 location);
    void cancel(int id, Vec2 location);
    bool empty() const { return used_ == 0; }
    // Began, moved, ended, cancelled; then empties the batch. A finger lifted and put down
    // again within the frame splits the frame into two such rounds, so neither report is lost.
    // Not to be fed while it delivers.
    void deliver(TouchInput& input);
    void clear();

private:
    struct Round {
        std::vector<TouchInput::Point> began, moved, ended, cancelled;
        void clear();
    };
    Round& current();
    Round& fresh();
    // Rounds are kept allocated between frames; used_ says how many hold this frame's reports.
    std::vector<Round> rounds_;
    size_t used_ = 0;
};

struct KeyStroke {
    KeyCode code;
    bool pressed;
    int scancode = 0; // the physical key, where known
};

class FrameInput {
public:
    TouchBatcher touches;
    std::vector<KeyStroke> keys;
    bool quit = false;         // the window was closed
    bool windowLost = false;   // with quit: the window system went away (a logout)
    bool toBackground = false; // minimised or hidden
    bool toForeground = false; // shown again
    bool resized = false;
    bool exposed = false;      // the window must be shown again though the picture did not change
    int width = 0, height = 0; // the view's new size when resized (inside the window's letterbox)

    // Touches (through TouchInput), then keys (through the event dispatcher). Empties the lists;
    // the window flags are the caller's.
    void deliver(TouchInput& input, EventDispatcher& dispatcher);
    void clear();
    // Nothing waits to be delivered or handled.
    bool empty() const {
        return touches.empty() && keys.empty() && !quit && !toBackground && !toForeground && !resized &&
               !exposed;
    }
};

} // namespace eng
