#include "engine/scene/Node.h"

#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {
// Counts insertions across all parents; it breaks ties between children of equal z.
uint64_t g_arrival = 0;
}

Node::Node() = default;

Node* Node::create() {
    return createAndInit<Node>();
}

Node::~Node() {
    // Children were retained by addChild; detach them first so their parent pointer never dangles.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // The scheduler holds its targets without retaining them, so an entry left behind would be
    // called after the node is gone.
    ActionManager::instance().removeAllActionsFromTarget(this);
    Scheduler::instance().unscheduleAllForTarget(this);
    EventDispatcher::instance().removeEventListenersForTarget(this, false);
}

AffineTransform Node::getNodeToParentTransform() const {
    float cs = 1, sn = 0;
    float quarter = rotation_ / 90.0f;
    if (quarter == std::floor(quarter)) {
        // Exact values for quarter turns, so edge hit tests of turned keys stay exact.
        static constexpr float kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
        // The remainder keeps the sign of the dividend, hence the added 4: -90 degrees gives
        // quarter -1 and q 3, with cosine 0 and sine -1.
        int q = ((int(quarter) % 4) + 4) % 4;
        cs = kCos[q];
        sn = kSin[q];
    } else {
        float rad = rotation_ * float(std::numbers::pi) / 180.0f;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    AffineTransform t;
    // Clockwise rotation in a y-up space.
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    Vec2 anchorPx(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    Vec2 pivot = ignoreAnchor_ ? position_ + anchorPx : position_;
    // The translation is whatever makes the anchor land on the pivot. Content 100 x 50, anchor
    // (0.5, 0.5), scale 2 and position (200, 100) give anchorPx (50, 25) and a translation of
    // (100, 50); with ignoreAnchor_ the pivot is (250, 125) and the translation (150, 75).
    t.tx = pivot.x - (t.a * anchorPx.x + t.c * anchorPx.y);
    t.ty = pivot.y - (t.b * anchorPx.x + t.d * anchorPx.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is multiplied in on the left, so the node's own transform applies first and
    // the root's last. Nothing is cached: every call walks up to the root again.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    AffineTransform t = getNodeToParentTransform();
    // All four corners are needed, since a turn can make any of them the extreme: 100 x 50 content
    // turned by 90 degrees has a 50 x 100 box. Children that reach outside the content are not
    // counted.
    Vec2 c[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}), t.apply({0, contentSize_.height}),
                 t.apply({contentSize_.width, contentSize_.height})};
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Vec2& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void Node::addChild(Node* child) {
    addChild(child, child->localZ_);
}

void Node::addChild(Node* child, int localZOrder) {
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Set before insertion, because a running parent calls the child's onEnter() from
    // insertChild().
    child->setTag(tag);
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    child->setName(name);
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    if (!child || child->parent_) return; // a node has one parent; re-adding is a caller bug
    child->retain();
    child->parent_ = this;
    child->localZ_ = z;
    child->arrival_ = ++g_arrival;
    // Appending keeps the order unless the last child has a higher z; on equal z the newer arrival
    // belongs last anyway. After z 0 and 5, adding 5 needs no sort, adding 3 does.
    if (!children_.empty() && children_.back()->localZ_ > z) reorderDirty_ = true;
    children_.push_back(child);
    // The parent has already entered, so the child catches up with both steps at once.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(size_t index, bool doCleanup) {
    Node* child = children_[index];
    // The exit steps and cleanup run while parent_ is still set, so callbacks can still reach the
    // parent and the scene. Without cleanup, a running child's actions and schedules are only
    // paused and go on when it enters again.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(children_.begin() + long(index));
    // Comes last, as this may be the final reference and destroy the child.
    child->release();
}

void Node::removeChild(Node* child, bool doCleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(size_t(it - children_.begin()), doCleanup);
}

void Node::removeAllChildren(bool doCleanup) {
    // Tests for emptiness each time round, so children added by an exit callback are removed too.
    while (!children_.empty())
        detachChild(children_.size() - 1, doCleanup);
}

void Node::removeFromParent(bool doCleanup) {
    // The node may be destroyed by this call if the parent held the last reference.
    if (parent_) parent_->removeChild(this, doCleanup);
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::findDescendant(const std::string& name) const {
    for (Node* c : children_) {
        if (c->name_ == name) return c;
        if (Node* found = c->findDescendant(name)) return found;
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    // Only marks the parent; the sort waits for sortedChildren(). arrival_ stays, so a node that
    // returns to its old z also returns to its old place among equals.
    localZ_ = z;
    if (parent_) parent_->reorderDirty_ = true;
}

const std::vector<Node*>& Node::sortedChildren() {
    if (reorderDirty_) {
        std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
            // No two inserted children share an arrival number, so the result is fully determined
            // although std::sort is not stable.
            return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
        });
        reorderDirty_ = false;
    }
    return children_;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    // Null when the topmost node is not a Scene, as in a detached subtree.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::forEachChildStill(void (Node::*step)()) {
    // Over a copy, each child kept alive: a lifecycle callback may add or remove children, and
    // a child removed meanwhile is skipped.
    std::vector<Node*> kids = children_;
    for (Node* c : kids)
        c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this) (c->*step)();
        c->release();
    }
}

void Node::onEnter() {
    // Set before the children are walked: a child added by a callback is not in the copied list,
    // and insertChild() enters it itself because running_ is already true.
    running_ = true;
    Scheduler::instance().resumeTarget(this);
    ActionManager::instance().resumeTarget(this);
    EventDispatcher::instance().resumeEventListenersForTarget(this, false);
    forEachChildStill(&Node::onEnter);
    // Called after the children have entered, so the callback finds the subtree running.
    if (onEnterCb_) onEnterCb_();
}

void Node::onEnterTransitionDidFinish() {
    forEachChildStill(&Node::onEnterTransitionDidFinish);
    if (onEnterDoneCb_) onEnterDoneCb_();
}

void Node::onExitTransitionDidStart() {
    forEachChildStill(&Node::onExitTransitionDidStart);
    if (onExitStartCb_) onExitStartCb_();
}

void Node::onExit() {
    // The callback first, from the top down, while this node and its subtree still listen: what
    // it lifts or cancels (keys held when the screen goes) must reach their listeners.
    if (onExitCb_) onExitCb_();
    running_ = false;
    Scheduler::instance().pauseTarget(this);
    ActionManager::instance().pauseTarget(this);
    EventDispatcher::instance().pauseEventListenersForTarget(this, false);
    forEachChildStill(&Node::onExit);
}

void Node::cleanup() {
    ActionManager::instance().removeAllActionsFromTarget(this);
    Scheduler::instance().unscheduleAllForTarget(this);
    EventDispatcher::instance().removeEventListenersForTarget(this, false);
    for (Node* c : children_)
        c->cleanup();
}

void Node::scheduleUpdate() {
    // Paused until onEnter() when the node is not running; runAction() does the same.
    Scheduler::instance().scheduleUpdate(this, !running_);
}

void Node::unscheduleUpdate() {
    Scheduler::instance().unscheduleUpdate(this);
}

bool Node::isUpdateScheduled() const {
    return Scheduler::instance().isUpdateScheduled(this);
}

Action* Node::runAction(Action* action) {
    ActionManager::instance().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    ActionManager::instance().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    ActionManager::instance().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    ActionManager::instance().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return ActionManager::instance().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return ActionManager::instance().numberOfRunningActions(this);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) {
    if (!visible_) return;
    AffineTransform world = parentToWorld * getNodeToParentTransform();
    // Opacity multiplies down the tree: 128 inside 128 gives about 0.25.
    float opacity = parentOpacity * (float(opacity_) / 255.0f);
    // Drawing never changes the tree, so the children are walked in place (no copy per frame).
    const std::vector<Node*>& sorted = sortedChildren();
    size_t i = 0;
    // Sorting puts negative z first, so one index carried through both loops draws each child
    // once.
    for (; i < sorted.size() && sorted[i]->localZ_ < 0; ++i)
        sorted[i]->visit(renderer, world, opacity);
    draw(renderer, world, opacity);
    for (; i < sorted.size(); ++i)
        sorted[i]->visit(renderer, world, opacity);
}

} // namespace eng
