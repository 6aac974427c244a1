#pragma once
// A node that takes touches on its own content rectangle and reports them to a callback:
// BEGAN when a finger lands on it, MOVED while it drags, ENDED when it is lifted on the widget,
// CANCELED when it is lifted elsewhere or the touch is cancelled.
#include "engine/scene/Node.h"

#include <functional>

namespace eng {
class EventListenerTouchOneByOne;
class Event;
class Touch;
} // namespace eng

namespace eng::ui {

// Where a widget's image comes from: a file (through the texture cache) or a sheet frame.
enum class TextureResType { LOCAL, PLIST };

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;

    // Registers or drops the widget's touch listener (scene-graph priority on the widget).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget (or one under a disabled widget) takes no touches.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Touches the widget claims go to no listener behind it (default true).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    // Called after ENDED.
    void addClickEventListener(std::function<void(Ref* sender)> callback) {
        clickCallback_ = std::move(callback);
    }

    // True while a finger that landed on the widget is down on it.
    bool isHighlighted() const { return highlighted_; }
    // The world point lies in the content rectangle (edges included), through the full transform.
    bool hitTest(const Vec2& worldPoint) const;
    // Whether a touch landing at worldPoint would be claimed: touch enabled, the widget and all
    // its ancestors visible and enabled, the point on the widget and inside any scroll view
    // that contains it.
    bool isTouchableAt(const Vec2& worldPoint) const;
    Vec2 getTouchBeganPosition() const { return touchBegan_; }
    Vec2 getTouchMovePosition() const { return touchMoved_; }
    Vec2 getTouchEndPosition() const { return touchEnded_; }

    // Called by a scroll view that takes over the drag: the press ends as CANCELED.
    void cancelPress();

    void onEnter() override;

protected:
    // Whether descendants only take touches inside this widget's rectangle.
    virtual bool clipsDescendantTouches() const { return false; }
    // A descendant widget reports its touches here first; returns true when handled, so that
    // only the nearest interested ancestor sees them.
    virtual bool interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) { return false; }
    // The highlight or enabled state changed (buttons switch their image).
    virtual void onPressStateChanged() {}

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void setHighlighted(bool h);
    // Sends the event to the callback (and the click callback after ENDED).
    void notify(TouchEventType type);
    void propagateToAncestors(TouchEventType type, Touch* touch);

private:
    void registerListener();

    EventListenerTouchOneByOne* listener_ = nullptr;
    TouchCallback touchCallback_;
    std::function<void(Ref*)> clickCallback_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool swallow_ = true;
    bool highlighted_ = false;
    bool pressCancelled_ = false;
    int touchId_ = -1; // the one finger this widget follows, -1 when none
    Vec2 touchBegan_, touchMoved_, touchEnded_;
};

} // namespace eng::ui
