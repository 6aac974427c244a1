#pragma once
#include "engine/events/Event.h"
#include "engine/scene/Node.h"

namespace eng {

class EventListenerKeyboard;

// The root of what the director shows; covers the design area.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// A full-screen layer: covers the 960 x 640 design area and scales about its centre.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    // Registers a keypad listener that calls onKeyPressed / onKeyReleased for the phone's keys
    // only (isPhoneKey): the back key.
    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyboardListener_ != nullptr; }
    virtual void onKeyPressed(KeyCode code, Event* event) {}
    virtual void onKeyReleased(KeyCode code, Event* event) {}

    ~Layer() override;

private:
    EventListenerKeyboard* keyboardListener_ = nullptr;
};

} // namespace eng
