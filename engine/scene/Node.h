#pragma once
// The scene graph's node: transform, visibility, draw order, ownership of children,
// lifecycle callbacks, per-frame update and actions.
#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // --- identity
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // --- transform
    const Vec2& getPosition() const { return position_; }
    virtual void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // Fraction of the content size that sits at the position and about which the node turns and scales.
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    // Degrees, positive clockwise.
    float getRotation() const { return rotation_; }
    virtual void setRotation(float degrees) { rotation_ = degrees; }
    // Uniform scale reads back scaleX (as when both axes match).
    float getScale() const { return scaleX_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }

    // When set, the position places the node's origin instead of its anchor; the anchor stays
    // the pivot for rotation and scale (layers and scenes: they scale about their centre).
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }

    // Maps this node's own space (origin at the bottom-left of its content) into its parent's.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Axis-aligned box of the content in the parent's space.
    Rect getBoundingBox() const;

    // --- appearance
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    uint8_t getOpacity() const { return opacity_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    const Color3B& getColor() const { return color_; }
    void setColor(const Color3B& c) { color_ = c; }

    // --- tree
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    // Direct children only.
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    // Depth-first search of the whole subtree, this node excluded.
    Node* findDescendant(const std::string& name) const;
    template <class T> T* findDescendantAs(const std::string& name) const {
        return dynamic_cast<T*>(findDescendant(name));
    }
    int getLocalZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    // Children in draw order: by z, then by arrival (sorted in place when needed).
    const std::vector<Node*>& sortedChildren();
    Scene* getScene() const;

    // --- lifecycle (engine-driven; overrides must call the base)
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions, updates and listeners of this subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    void setOnEnterCallback(std::function<void()> f) { onEnterCb_ = std::move(f); }
    void setOnExitCallback(std::function<void()> f) { onExitCb_ = std::move(f); }
    void setOnEnterTransitionDidFinishCallback(std::function<void()> f) { onEnterDoneCb_ = std::move(f); }
    void setOnExitTransitionDidStartCallback(std::function<void()> f) { onExitStartCb_ = std::move(f); }

    // --- per-frame update
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    virtual void update(float dt) {}
    // True while update() would change nothing until something else acts on the node (a spent
    // particle system): a window loop may then sleep instead of running frames for it.
    virtual bool updateIsIdle() const { return false; }

    // --- actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- drawing
    // Draws the subtree: children with z < 0, then this node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity);
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float opacity) {}

    Node();

protected:
    // Every addChild ends here; containers that hold their children elsewhere override it.
    virtual void insertChild(Node* child, int z);

private:
    void detachChild(size_t index, bool cleanup);
    // Runs a lifecycle step on every child that is still a child when its turn comes.
    void forEachChildStill(void (Node::*step)());

    std::string name_;
    int tag_ = INVALID_TAG;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float rotation_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    int localZ_ = 0;
    bool reorderDirty_ = false;
    uint64_t arrival_ = 0;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool running_ = false;
    std::function<void()> onEnterCb_, onExitCb_, onEnterDoneCb_, onExitStartCb_;
};

} // namespace eng
