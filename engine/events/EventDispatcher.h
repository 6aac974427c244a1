#pragma once
// Delivers touch and keyboard events to listeners. Scene-graph listeners are ordered by how
// their nodes are drawn, front-most first; fixed-priority listeners come after them.
#include "engine/events/EventListener.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;

class EventDispatcher {
public:
    static EventDispatcher& instance();

    // The listener is retained; it is active while node is running.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Always active; lower priority values first. For engine-level listeners (not the toy's).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive);
    void pauseEventListenersForTarget(Node* node, bool recursive);
    void resumeEventListenersForTarget(Node* node, bool recursive);
    void removeAllEventListeners();
    size_t listenerCount() const;

    // While disabled (during scene transitions) events are dropped.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    void dispatchTouchEvent(EventTouch& event);
    void dispatchKeyboardEvent(EventKeyboard& event);

private:
    // Draw order of every node of the running scene (hidden ones included), front-most highest.
    static std::unordered_map<const Node*, int> runningSceneDrawOrder();
    std::vector<EventListener*> activeListenersInOrder(EventListener::Kind kind,
                                                       const std::unordered_map<const Node*, int>& drawOrder);
    void purgeRemoved();

    std::vector<EventListener*> listeners_;
    bool enabled_ = true;
    int dispatching_ = 0;
    uint64_t nextOrder_ = 0;
};

} // namespace eng
