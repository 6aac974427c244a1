#pragma once
// A window onto a larger inner container that a finger drags. Children added to the scroll view
// go into the container. The container starts with its top-left corner at the view's top-left,
// as a list does, and stays within bounds: it never shows space beyond its edges (with bounce,
// a drag may pull past an edge and the container springs back when released). A container
// smaller than the view stays at the view's top-left.
//
// Drags that start on a button inside the view scroll too: once the finger has moved past a
// small threshold the view takes over and the button's press ends as CANCELED.
//
// Nothing is clipped when drawing; touches on descendants count only inside the view.
#include "engine/ui/Widget.h"

namespace eng::ui {

class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    // Finger travel, in design units, after which a drag that began on a child scrolls.
    static constexpr float kDragThreshold = 8.0f;

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool b) { bounce_ = b; }
    bool isBounceEnabled() const { return bounce_; }

    Node* getInnerContainer() const { return inner_; }
    // Keeps the container's top edge where it was relative to the view's top.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Resizing the view keeps what is shown at its top.
    void setContentSize(const Size& size) override;

    // Container position (its bottom-left corner in the view's space), clamped to the bounds.
    void setInnerContainerPosition(const Vec2& p);
    const Vec2& getInnerContainerPosition() const;
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // Lowest and highest allowed container positions.
    Vec2 minContainerPosition() const;
    Vec2 maxContainerPosition() const;
    // True while a finger drags the container.
    bool isScrolling() const { return dragging_; }

    void update(float dt) override;

protected:
    void insertChild(Node* child, int z) override;
    bool clipsDescendantTouches() const override { return true; }
    bool interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    void beginDrag(Touch* touch);
    void dragTo(Touch* touch);
    void endDrag();
    Vec2 clamp(Vec2 p) const;
    // Moves the container by a delta in the view's space, along the allowed axes.
    void scrollBy(Vec2 delta);

    Node* inner_ = nullptr; // a child of this view, owned through the child list
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool dragging_ = false;
    bool pending_ = false; // a drag that began on a child, not yet past the threshold
    bool springing_ = false;
    int dragTouchId_ = -1;
    Vec2 dragStart_; // in this view's space
    Vec2 lastPoint_;
};

} // namespace eng::ui
