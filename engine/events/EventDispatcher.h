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
