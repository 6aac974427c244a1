#pragma once
// Scene switches over time. The outgoing scene's exit-transition-starts callback fires when the
// switch begins and its exit callback when it ends; the incoming scene enters at the start and
// gets enter-transition-finished at the end. Input is held back while a transition runs.
#include "engine/scene/Scene.h"

namespace eng {

class TransitionScene : public Scene {
public:
    bool initWithDuration(float duration, Scene* incoming);
    ~TransitionScene() override;
    void onEnter() override;
    // A new switch starts while this one runs: the incoming scene starts to leave too, and
    // leaves with this transition instead of finishing its entrance.
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) override;
    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    float getDuration() const { return duration_; }

protected:
    // Progress 0..1: place the two scenes.
    virtual void layout(float t) = 0;
    virtual void drawOverlay(Renderer& renderer, const AffineTransform& world, float t) {}
    // Which scene draws on top.
    virtual bool inSceneOnTop() const { return true; }
    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
    float duration_ = 0;
    float elapsed_ = 0;
    bool finished_ = false;
    bool cutOff_ = false;
};

// The new scene slides in from the top edge while the old one slides out at the bottom.
class TransitionSlideInT : public TransitionScene {
public:
    static TransitionSlideInT* create(float duration, Scene* scene);
    bool init(float duration, Scene* scene) { return initWithDuration(duration, scene); }

protected:
    void layout(float t) override;
};

// The new scene slides in from the bottom edge while the old one slides out at the top.
class TransitionSlideInB : public TransitionScene {
public:
    static TransitionSlideInB* create(float duration, Scene* scene);
    bool init(float duration, Scene* scene) { return initWithDuration(duration, scene); }

protected:
    void layout(float t) override;
};

// Fades the old scene to black, then the new one in from black.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    bool init(float duration, Scene* scene) { return initWithDuration(duration, scene); }

protected:
    void layout(float t) override;
    void drawOverlay(Renderer& renderer, const AffineTransform& world, float t) override;
    bool inSceneOnTop() const override { return showIn_; }

private:
    bool showIn_ = false;
};

} // namespace eng
