#include "engine/events/EventDispatcher.h"

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <unordered_map>

namespace eng {

Touch* Touch::create(int id, Vec2 location) {
    return createAndInit<Touch>(id, location);
}
bool Touch::init(int id, Vec2 location) {
    id_ = id;
    // All three points start equal, so a new touch shows no movement.
    location_ = previous_ = start_ = location;
    return true;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAndInit<EventListenerTouchOneByOne>();
}
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createAndInit<EventListenerTouchAllAtOnce>();
}
EventListenerKeyboard* EventListenerKeyboard::create() {
    return createAndInit<EventListenerKeyboard>();
}

EventDispatcher& EventDispatcher::instance() {
    static EventDispatcher d;
    return d;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener that is already registered is left as it is, keeping its first node and priority.
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // A listener added to a node that is not running starts paused and waits for
    // resumeEventListenersForTarget().
    listener->paused_ = !node->isRunning();
    listener->registered_ = true;
    // An ever-growing number that settles ties between listeners of the same node or the same
    // fixed priority.
    listener->order_ = ++nextOrder_;
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_) return;
    listener->retain();
    // Without a node, the listener is passed over by the per-target pause, resume and remove
    // calls.
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->paused_ = false;
    listener->registered_ = true;
    listener->order_ = ++nextOrder_;
    listeners_.push_back(listener);
}

// Clearing the flag takes effect at once, even for a dispatch in progress; the list's reference is
// released in purgeRemoved(), possibly later. The node pointer is dropped too, since it is not
// retained.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    listener->registered_ = false;
    listener->node_ = nullptr;
    purgeRemoved();
}

namespace {
// Walks up the parents, so a node counts as part of its own subtree.
bool isInSubtree(const Node* node, const Node* root) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == root) return true;
    return false;
}
} // namespace

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    bool any = false;
    for (EventListener* l : listeners_) {
        if (!l->registered_ || !l->node_) continue;
        if (l->node_ == node || (recursive && isInSubtree(l->node_, node))) {
            l->registered_ = false;
            l->node_ = nullptr;
            any = true;
        }
    }
    if (any) purgeRemoved();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    for (EventListener* l : listeners_)
        if (l->node_ && (l->node_ == node || (recursive && isInSubtree(l->node_, node)))) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    for (EventListener* l : listeners_)
        if (l->node_ && (l->node_ == node || (recursive && isInSubtree(l->node_, node)))) l->paused_ = false;
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
    purgeRemoved();
}

size_t EventDispatcher::listenerCount() const {
    return size_t(
        std::count_if(listeners_.begin(), listeners_.end(), [](auto* l) { return l->registered_; }));
}

void EventDispatcher::purgeRemoved() {
    if (dispatching_ > 0) return; // removed listeners are skipped and purged after the dispatch
    // Releasing can destroy a listener along with whatever its handlers captured, and that may
    // call back into the dispatcher. The releases therefore wait until listeners_ is consistent
    // again.
    std::vector<EventListener*> dead;
    std::erase_if(listeners_, [&](EventListener* l) {
        if (l->registered_) return false;
        dead.push_back(l);
        return true;
    });
    for (EventListener* l : dead)
        l->release();
}

namespace {
// Draw order of every node of the running scene, hidden ones included (a hidden node's
// listeners still count where the node would be drawn).
void collectDrawOrder(Node* node, std::unordered_map<const Node*, int>& order, int& counter) {
    const auto& kids = node->sortedChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        collectDrawOrder(kids[i], order, counter);
    order[node] = counter++;
    for (; i < kids.size(); ++i)
        collectDrawOrder(kids[i], order, counter);
}
} // namespace

// With no running scene the map is empty, which leaves only fixed-priority listeners able to
// receive events.
std::unordered_map<const Node*, int> EventDispatcher::runningSceneDrawOrder() {
    std::unordered_map<const Node*, int> drawOrder;
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        int counter = 0;
        collectDrawOrder(scene, drawOrder, counter);
    }
    return drawOrder;
}

// Filters by kind and state, then sorts. The result is a snapshot: a listener added by a handler
// first takes part in the next event.
std::vector<EventListener*>
EventDispatcher::activeListenersInOrder(EventListener::Kind kind,
                                        const std::unordered_map<const Node*, int>& drawOrder) {
    struct Ranked {
        EventListener* l;
        int graph;
        int fixed;
        uint64_t order;
    };
    std::vector<Ranked> ranked;
    for (EventListener* l : listeners_) {
        if (l->kind_ != kind || !l->registered_ || !l->enabled_ || l->paused_) continue;
        if (l->node_) {
            auto it = drawOrder.find(l->node_);
            // Skips nodes outside the running scene and nodes that are in it but not running.
            if (it == drawOrder.end() || !l->node_->isRunning()) continue;
            ranked.push_back({l, it->second, 0, l->order_});
        } else {
            // The -1 is a filler; the comparison below separates fixed listeners from scene-graph
            // ones before it looks at graph.
            ranked.push_back({l, -1, l->fixedPriority_, l->order_});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        bool ag = a.l->node_ != nullptr, bg = b.l->node_ != nullptr;
        if (ag != bg) return ag; // scene-graph listeners before fixed ones
        if (ag) {
            if (a.graph != b.graph) return a.graph > b.graph; // front-most first
            return a.order > b.order;                         // same node: the newest first
        }
        if (a.fixed != b.fixed) return a.fixed < b.fixed;
        return a.order < b.order;
    });
    std::vector<EventListener*> out;
    out.reserve(ranked.size());
    for (auto& r : ranked)
        out.push_back(r.l);
    return out;
}

// Works in two passes. Each touch first goes through the one-by-one listeners, which may claim and
// swallow it; what is left then goes as a group to the all-at-once listeners.
void EventDispatcher::dispatchTouchEvent(EventTouch& event) {
    if (!enabled_ || event.getTouches().empty()) return;
    // While this is above zero, purgeRemoved() leaves the list alone. It is a counter, not a flag,
    // because a handler can start another dispatch.
    ++dispatching_;
    // One walk of the scene orders both kinds of listener.
    auto drawOrder = runningSceneDrawOrder();
    auto oneByOne = activeListenersInOrder(EventListener::Kind::TouchOneByOne, drawOrder);
    auto allAtOnce = activeListenersInOrder(EventListener::Kind::TouchAllAtOnce, drawOrder);
    // The snapshots hold their own references, so a listener removed by a handler still exists
    // when the loops reach it and test registered_.
    for (auto* l : oneByOne)
        l->retain();
    for (auto* l : allAtOnce)
        l->retain();

    // A copy, so that swallowed touches can be taken out while the event keeps its full list. If
    // touch 2 of 1, 2 and 3 is swallowed, the second pass gets 1 and 3.
    std::vector<Touch*> remaining = event.getTouches();
    const auto code = event.getEventCode();
    for (Touch* touch : event.getTouches()) {
        touch->retain();
        bool swallowed = false;
        for (EventListener* base : oneByOne) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (!l->registered_) continue;
            bool claimedHere = false;
            if (code == EventTouch::EventCode::BEGAN) {
                if (l->onTouchBegan && l->onTouchBegan(touch, &event)) {
                    // The handler may have removed its own listener; then no claim is stored,
                    // though the touch can still be swallowed below.
                    if (l->registered_) l->claimed_.push_back(touch->getId());
                    claimedHere = true;
                }
            } else {
                // After the began phase a listener hears only of touch ids it claimed.
                auto it = std::find(l->claimed_.begin(), l->claimed_.end(), touch->getId());
                if (it == l->claimed_.end()) continue;
                claimedHere = true;
                if (code == EventTouch::EventCode::MOVED) {
                    if (l->onTouchMoved) l->onTouchMoved(touch, &event);
                } else {
                    // The claim goes before the handler runs: a handler that dispatches again
                    // could change claimed_ and invalidate the iterator.
                    l->claimed_.erase(it);
                    if (code == EventTouch::EventCode::ENDED && l->onTouchEnded)
                        l->onTouchEnded(touch, &event);
                    if (code == EventTouch::EventCode::CANCELLED && l->onTouchCancelled)
                        l->onTouchCancelled(touch, &event);
                }
            }
            // Swallowing needs a claim. A swallowing listener that declined the touch lets it pass
            // to those behind.
            if (claimedHere && l->swallow_) {
                swallowed = true;
                break;
            }
        }
        if (swallowed) std::erase(remaining, touch);
        touch->release();
    }

    if (!remaining.empty()) {
        for (EventListener* base : allAtOnce) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!l->registered_) continue;
            switch (code) {
            case EventTouch::EventCode::BEGAN:
                if (l->onTouchesBegan) l->onTouchesBegan(remaining, &event);
                break;
            case EventTouch::EventCode::MOVED:
                if (l->onTouchesMoved) l->onTouchesMoved(remaining, &event);
                break;
            case EventTouch::EventCode::ENDED:
                if (l->onTouchesEnded) l->onTouchesEnded(remaining, &event);
                break;
            case EventTouch::EventCode::CANCELLED:
                if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, &event);
                break;
            }
            // Tested after the call, so the listener that stops the event has still received it.
            if (event.isStopped()) break;
        }
    }
    for (auto* l : oneByOne)
        l->release();
    for (auto* l : allAtOnce)
        l->release();
    // The counter must drop before the purge, or purgeRemoved() would return without doing
    // anything.
    --dispatching_;
    purgeRemoved();
}

// Keys have no claims: a press and its release are separate events, each offered to the listeners
// in order until one stops it.
void EventDispatcher::dispatchKeyboardEvent(EventKeyboard& event) {
    if (!enabled_) return;
    ++dispatching_;
    auto list = activeListenersInOrder(EventListener::Kind::Keyboard, runningSceneDrawOrder());
    for (auto* l : list)
        l->retain();
    for (EventListener* base : list) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (!l->registered_) continue;
        if (event.isPressed() && l->onKeyPressed) l->onKeyPressed(event.getKeyCode(), &event);
        if (!event.isPressed() && l->onKeyReleased) l->onKeyReleased(event.getKeyCode(), &event);
        if (event.isStopped()) break;
    }
    for (auto* l : list)
        l->release();
    --dispatching_;
    purgeRemoved();
}

// ---- raw finger reports

} // namespace eng
