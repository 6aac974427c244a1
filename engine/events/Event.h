#pragma once
#include "engine/events/Touch.h"

#include <vector>

namespace eng {

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };
    explicit Event(Type t) : type_(t) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // Nothing here clears the flag, so a stopped event stays stopped for its lifetime.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch(EventCode code, std::vector<Touch*> touches)
        : Event(Type::Touch), code_(code), touches_(std::move(touches)) {}
    EventCode getEventCode() const { return code_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    EventCode code_;
    // Raw pointers without references of their own: whoever builds the event keeps the touches
    // alive while it is used.
    std::vector<Touch*> touches_;
};

// Key codes the toy cares about; the back key (Escape, Backspace, Android back) is 6.
enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_ESCAPE = 6,
    KEY_SPACE = 59,
    KEY_ENTER = 35,
    KEY_OTHER = 1000,
};

// The keys a phone delivers to a screen's keypad listener (Layer::setKeyboardEnabled): only the
// back key. A desktop keyboard's other keys (letters, F11, Super, ...) are for the instruments'
// own listeners and the window; a screen that acts on any key it hears never sees them.
constexpr bool isPhoneKey(KeyCode code) {
    return code == KeyCode::KEY_BACK;
}

class EventKeyboard : public Event {
public:
    // scancode: the physical key (engine/events/Scancode.h), 0 where none is known.
    EventKeyboard(KeyCode code, bool pressed, int scancode = 0)
        : Event(Type::Keyboard), code_(code), pressed_(pressed), scancode_(scancode) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }
    int getScancode() const { return scancode_; }

private:
    KeyCode code_;
    bool pressed_;
    int scancode_;
};

} // namespace eng
