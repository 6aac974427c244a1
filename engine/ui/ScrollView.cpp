/*
 * Shows a window onto a container node, inner_, and moves that node by dragging. Children added to
 * the view go into the container, whose position is held between minContainerPosition and
 * maxContainerPosition, limits that a bouncing drag may overstep for a while. Touches arrive
 * either on the view itself, which drags at once, or through interceptTouchEvent with a sender
 * widget, where a drag begins after some travel. Both ways share beginDrag, dragTo and endDrag and
 * follow one finger, dragTouchId_; endDrag starts the spring that update runs.
 */
#include "engine/ui/ScrollView.h"

#include "engine/events/Touch.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

namespace {
// How far a bouncing drag may pull past an edge, as a fraction of the view.
constexpr float kMaxOverscroll = 0.25f;
// Spring-back speed after a bouncing drag (per second, exponential).
constexpr float kSpringRate = 14.0f;
} // namespace

ScrollView* ScrollView::create() {
    return createAndInit<ScrollView>();
}

bool ScrollView::init() {
    if (!Widget::init()) return false;
    setAnchorPoint({0, 0});
    inner_ = Node::create();
    Node::insertChild(inner_, 0);
    setTouchEnabled(true);
    return true;
}

void ScrollView::insertChild(Node* child, int z) {
    // inner_ itself must hang on the view, not in itself; anything added before init has made it
    // also goes to the view.
    if (!inner_ || child == inner_)
        Node::insertChild(child, z);
    else
        inner_->addChild(child, z);
}

const Size& ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return inner_->getPosition();
}

void ScrollView::setInnerContainerSize(const Size& size) {
    float h = getContentSize().height;
    // The gap between the content's top and the view's top is kept, so growth happens at the
    // bottom. View 100, content 300 at y -150: the gap is -50, and a new height of 500 gives y
    // -350, again 50 above the view.
    float offsetTop = h - (inner_->getPositionY() + inner_->getContentSize().height);
    inner_->setContentSize(size);
    inner_->setPosition(clamp({inner_->getPositionX(), h - size.height - offsetTop}));
}

void ScrollView::setContentSize(const Size& size) {
    // Before init has made the container there is no position to realign.
    if (!inner_) {
        Widget::setContentSize(size);
        return;
    }
    float offsetTop = getContentSize().height - (inner_->getPositionY() + inner_->getContentSize().height);
    Widget::setContentSize(size);
    inner_->setPosition(
        clamp({inner_->getPositionX(), size.height - inner_->getContentSize().height - offsetTop}));
}

Vec2 ScrollView::minContainerPosition() const {
    const Size& v = getContentSize();
    const Size& c = inner_->getContentSize();
    // Content shorter than the view is pinned to the top: with view 100 and content 60 both y
    // limits are 40; with content 300 they are -200 and 0. Narrow content is held at x 0. The
    // lower limit never exceeds the upper one, which std::clamp requires.
    return {std::min(0.0f, v.width - c.width), v.height - c.height};
}

Vec2 ScrollView::maxContainerPosition() const {
    const Size& v = getContentSize();
    const Size& c = inner_->getContentSize();
    return {0.0f, std::max(v.height - c.height, 0.0f)};
}

Vec2 ScrollView::clamp(Vec2 p) const {
    Vec2 lo = minContainerPosition(), hi = maxContainerPosition();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::setInnerContainerPosition(const Vec2& p) {
    inner_->setPosition(clamp(p));
}

void ScrollView::jumpToTop() {
    // y grows upwards, so the lowest position shows the top of the content.
    inner_->setPositionY(minContainerPosition().y);
}
void ScrollView::jumpToBottom() {
    inner_->setPositionY(maxContainerPosition().y);
}
void ScrollView::jumpToLeft() {
    inner_->setPositionX(maxContainerPosition().x);
}
void ScrollView::jumpToRight() {
    inner_->setPositionX(minContainerPosition().x);
}

void ScrollView::scrollBy(Vec2 delta) {
    if (direction_ == Direction::NONE) return;
    if (direction_ == Direction::VERTICAL) delta.x = 0;
    if (direction_ == Direction::HORIZONTAL) delta.y = 0;
    Vec2 pos = inner_->getPosition();
    if (!bounce_) {
        inner_->setPosition(clamp(pos + delta));
        return;
    }
    // Past an edge the container follows the finger at half speed, up to a limit.
    Vec2 bounded = clamp(pos);
    // Tested on the position before the move, so the step that crosses the edge still counts in
    // full and the following ones are halved.
    if (bounded.x != pos.x) delta.x *= 0.5f;
    if (bounded.y != pos.y) delta.y *= 0.5f;
    Vec2 next = pos + delta;
    Vec2 lo = minContainerPosition(), hi = maxContainerPosition();
    // For a view 200 high the container can be pulled 50 past either limit.
    float mx = getContentSize().width * kMaxOverscroll, my = getContentSize().height * kMaxOverscroll;
    next.x = std::clamp(next.x, lo.x - mx, hi.x + mx);
    next.y = std::clamp(next.y, lo.y - my, hi.y + my);
    inner_->setPosition(next);
}

void ScrollView::beginDrag(Touch* touch) {
    dragTouchId_ = touch->getId();
    // Points are kept in the view's own space, which does not move with the container, so
    // scrolling does not distort the next delta.
    dragStart_ = lastPoint_ = convertToNodeSpace(touch->getLocation());
    springing_ = false;
}

void ScrollView::dragTo(Touch* touch) {
    Vec2 p = convertToNodeSpace(touch->getLocation());
    Vec2 delta = p - lastPoint_;
    lastPoint_ = p;
    scrollBy(delta);
}

void ScrollView::endDrag() {
    dragging_ = pending_ = false;
    dragTouchId_ = -1;
    // Also needed after a mere tap, because beginDrag may have stopped a spring halfway.
    if (inner_->getPosition() != clamp(inner_->getPosition())) {
        springing_ = true;
        scheduleUpdate();
    }
}

void ScrollView::update(float dt) {
    if (!springing_) {
        unscheduleUpdate();
        return;
    }
    Vec2 pos = inner_->getPosition(), target = clamp(pos);
    // The share of the remaining way depends on dt: at 1/60 s it is 1 - exp(-0.233), about 21%,
    // and two half steps cover as much as one whole. Such steps never quite arrive, so the last
    // half unit is jumped.
    Vec2 next = pos + (target - pos) * (1.0f - std::exp(-kSpringRate * dt));
    if (next.distance(target) < 0.5f) {
        next = target;
        springing_ = false;
        unscheduleUpdate();
    }
    inner_->setPosition(next);
}

bool ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (type == TouchEventType::BEGAN) {
        // A finger that lands while another is being followed does not take over the drag.
        if (dragTouchId_ == -1) {
            beginDrag(touch);
            pending_ = true;
        }
        return true;
    }
    if (touch->getId() != dragTouchId_) return true;
    if (type == TouchEventType::MOVED) {
        if (pending_) {
            Vec2 d = convertToNodeSpace(touch->getLocation()) - dragStart_;
            float travel = direction_ == Direction::VERTICAL     ? std::fabs(d.y)
                           : direction_ == Direction::HORIZONTAL ? std::fabs(d.x)
                                                                 : d.length();
            // Until the threshold is passed lastPoint_ stays at the start, so the first dragTo
            // applies the whole travel and the content catches up with the finger.
            if (direction_ != Direction::NONE && travel > kDragThreshold) {
                pending_ = false;
                dragging_ = true;
                sender->cancelPress();
            }
        }
        if (dragging_) dragTo(touch);
    } else {
        endDrag();
    }
    return true;
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // Refused before the base class sees it, so a second finger does not disturb the running drag.
    if (dragTouchId_ != -1) return false;
    if (!Widget::onTouchBegan(touch, event)) return false;
    beginDrag(touch);
    dragging_ = true;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    if (touch->getId() == dragTouchId_ && dragging_) dragTo(touch);
    Widget::onTouchMoved(touch, event);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    // The drag is closed first, so dragTouchId_ is already back at -1 when the base class handles
    // the touch.
    if (touch->getId() == dragTouchId_) endDrag();
    Widget::onTouchEnded(touch, event);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    if (touch->getId() == dragTouchId_) endDrag();
    Widget::onTouchCancelled(touch, event);
}

} // namespace eng::ui
