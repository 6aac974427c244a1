/*
 * Keeps one touch listener per widget and runs a press as a small state machine. onTouchBegan
 * claims a finger by storing its id in touchId_, events with another id are ignored, and lifting
 * or cancelling frees the id. Each event goes to the ancestors before the widget's own callbacks,
 * so a container can call cancelPress first. pressCancelled_ then holds until the next press
 * begins and turns the end of this one into CANCELED.
 */
#include "engine/ui/Widget.h"

#include "engine/events/EventDispatcher.h"

namespace eng::ui {

Widget* Widget::create() {
    return createAndInit<Widget>();
}

bool Widget::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

Widget::~Widget() {
    // The listener's lambdas hold a raw this, so it must leave the dispatcher before the widget is
    // gone.
    if (listener_) {
        EventDispatcher::instance().removeEventListener(listener_);
        listener_->release();
    }
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        registerListener();
    } else if (listener_) {
        EventDispatcher::instance().removeEventListener(listener_);
        listener_->release();
        listener_ = nullptr;
        // Turning touch off in mid-press forgets the finger and clears the highlight without
        // sending CANCELED to the callback.
        touchId_ = -1;
        setHighlighted(false);
    }
}

void Widget::registerListener() {
    if (!listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        // The widget's own reference keeps the listener usable after the dispatcher drops it, so
        // the same object can be registered again.
        listener_->retain();
        listener_->setSwallowTouches(swallow_);
        listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    }
    if (!listener_->isRegistered()) {
        // A finger followed before the listener was dropped will never be reported again.
        touchId_ = -1;
        highlighted_ = false;
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener_, this);
    }
}

void Widget::onEnter() {
    Node::onEnter();
    // A cleanup (removal, scene teardown) drops listeners; a widget that comes back takes touches again.
    if (touchEnabled_) registerListener();
}

void Widget::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled) {
        // Set directly so that onPressStateChanged runs once for both changes. pressCancelled_
        // outlasts a quick re-enable: a finger still down then ends as CANCELED.
        highlighted_ = false;
        pressCancelled_ = true;
    }
    onPressStateChanged();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    // Edges count; the slack absorbs the rounding of rotated transforms, so a point on the edge
    // of a turned widget stays on it.
    constexpr float e = 1e-3f;
    return p.x >= -e && p.y >= -e && p.x <= s.width + e && p.y <= s.height + e;
}

bool Widget::isTouchableAt(const Vec2& worldPoint) const {
    if (!touchEnabled_ || !enabled_ || !isVisible() || !hitTest(worldPoint)) return false;
    // One hidden or disabled ancestor is enough to refuse the touch, as is a clipping one that the
    // point misses, such as a scroll view whose button has been dragged out of sight.
    for (const Node* n = getParent(); n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (auto* w = dynamic_cast<const Widget*>(n)) {
            if (!w->isEnabled()) return false;
            if (w->clipsDescendantTouches() && !w->hitTest(worldPoint)) return false;
        }
    }
    return true;
}

void Widget::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    onPressStateChanged();
}

void Widget::cancelPress() {
    // touchId_ stays set, so the finger is still followed and its lift reports CANCELED.
    pressCancelled_ = true;
    setHighlighted(false);
}

void Widget::notify(TouchEventType type) {
    // The callback may remove (and so free) this widget.
    RefPtr<Widget> keep(this);
    if (touchCallback_) {
        auto cb = touchCallback_; // a copy: the callback may replace itself
        cb(this, type);
    }
    if (type == TouchEventType::ENDED && clickCallback_) {
        auto cb = clickCallback_;
        cb(this);
    }
}

void Widget::propagateToAncestors(TouchEventType type, Touch* touch) {
    // Runs from the nearest ancestor outwards and stops at the first that returns true.
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n))
            if (w->interceptTouchEvent(type, this, touch)) return;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (touchId_ != -1) return false; // one finger at a time
    if (!isRunning() || !isTouchableAt(touch->getLocation())) return false;
    RefPtr<Widget> keep(this);
    touchId_ = touch->getId();
    touchBegan_ = touchMoved_ = touch->getLocation();
    // Clears what an earlier cancelled press left behind; otherwise this one could never end in
    // ENDED.
    pressCancelled_ = false;
    setHighlighted(true);
    propagateToAncestors(TouchEventType::BEGAN, touch);
    notify(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (touch->getId() != touchId_) return;
    RefPtr<Widget> keep(this);
    touchMoved_ = touch->getLocation();
    propagateToAncestors(TouchEventType::MOVED, touch);
    // Tested after the ancestors have seen the move: if one of them has just called cancelPress,
    // the highlight must not come back. MOVED is still reported.
    if (!pressCancelled_) setHighlighted(enabled_ && hitTest(touchMoved_));
    notify(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (touch->getId() != touchId_) return;
    RefPtr<Widget> keep(this);
    // Freed before any callback runs, so the widget can already accept a new press.
    touchId_ = -1;
    touchEnded_ = touch->getLocation();
    propagateToAncestors(TouchEventType::ENDED, touch);
    bool inside = !pressCancelled_ && enabled_ && hitTest(touchEnded_);
    setHighlighted(false);
    notify(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getId() != touchId_) return;
    RefPtr<Widget> keep(this);
    touchId_ = -1;
    touchEnded_ = touch->getLocation();
    propagateToAncestors(TouchEventType::CANCELED, touch);
    setHighlighted(false);
    notify(TouchEventType::CANCELED);
}

} // namespace eng::ui
