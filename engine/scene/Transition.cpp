/*
 * Runs a scene switch as a scene of its own that holds both the outgoing and the incoming scene.
 * Each update advances elapsed_, lets the subclass place the scenes through layout, and at the end
 * asks the director to replace this scene with the incoming one. Visiting draws both scenes and
 * then an overlay from the same elapsed time. The cutOff_ flag decides whether the incoming scene
 * lives on or leaves along with the transition.
 */
#include "engine/scene/Transition.h"

#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

#include <algorithm>

namespace eng {

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    if (!incoming || !Scene::init()) return false;
    duration_ = std::max(duration, 0.0f);
    in_ = incoming;
    in_->retain();
    // The scene to leave is picked here, not in onEnter, so the transition has to be created while
    // that scene is running.
    out_ = Director::getInstance()->getRunningScene();
    if (!out_) {
        // Nothing to leave: behave as an immediate switch from an empty scene.
        out_ = Scene::create();
    }
    // Both scenes are retained until the destructor, because they are still used after the
    // director has moved on.
    out_->retain();
    return true;
}

TransitionScene::~TransitionScene() {
    if (in_) in_->release();
    if (out_) out_->release();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    EventDispatcher::instance().setEnabled(false);
    out_->onExitTransitionDidStart();
    in_->onEnter();
    // Places both scenes for progress 0 before the first update arrives.
    layout(0);
    scheduleUpdate();
}

void TransitionScene::onExitTransitionDidStart() {
    Scene::onExitTransitionDidStart();
    // The flag lets the incoming scene hear of its exit just once.
    if (cutOff_) return;
    cutOff_ = true;
    in_->onExitTransitionDidStart();
}

void TransitionScene::onExit() {
    Scene::onExit();
    EventDispatcher::instance().setEnabled(true);
    out_->onExit();
    // A cut-off incoming scene was entered in onEnter, so it needs the matching exit; otherwise it
    // stays and its entrance is completed.
    if (cutOff_) {
        in_->onExit();
    } else {
        in_->onEnterTransitionDidFinish();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    out_->cleanup();
    // Without a cut-off the incoming scene goes on running, so it must not be cleaned up here.
    if (cutOff_) in_->cleanup();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // A zero duration finishes on the first update; with 0.5 s, an elapsed 0.25 s gives 0.5.
    float t = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    // A remainder lost to rounding counts as finished, which saves an extra frame.
    if (duration_ - elapsed_ < 1e-5f) t = 1.0f;
    layout(t);
    if (t >= 1.0f) {
        finished_ = true;
        // Undoes what layout did, since either scene may be shown again without this transition.
        in_->setPosition(Vec2());
        out_->setPosition(Vec2());
        in_->setVisible(true);
        out_->setVisible(true);
        // A switch asked for meanwhile (in this frame) wins over the hand-over to the incoming scene.
        Director* director = Director::getInstance();
        if (director->getRunningScene() == this && !director->getNextScene()) director->replaceScene(in_);
    }
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) {
    float t = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    if (inSceneOnTop()) {
        out_->visit(renderer, parentToWorld, parentOpacity);
        in_->visit(renderer, parentToWorld, parentOpacity);
    } else {
        in_->visit(renderer, parentToWorld, parentOpacity);
        out_->visit(renderer, parentToWorld, parentOpacity);
    }
    drawOverlay(renderer, parentToWorld, t);
}

TransitionSlideInT* TransitionSlideInT::create(float duration, Scene* scene) {
    return createAndInit<TransitionSlideInT>(duration, scene);
}

void TransitionSlideInT::layout(float t) {
    float h = Director::getInstance()->getDesignSize().height;
    // With a height of 640 and t = 0.25, the incoming scene sits at 480 and the outgoing one at
    // -160.
    in_->setPosition(Vec2(0, h * (1 - t)));
    out_->setPosition(Vec2(0, -h * t));
}

TransitionSlideInB* TransitionSlideInB::create(float duration, Scene* scene) {
    return createAndInit<TransitionSlideInB>(duration, scene);
}

void TransitionSlideInB::layout(float t) {
    float h = Director::getInstance()->getDesignSize().height;
    // Mirror of the slide from the top: height 640 and t = 0.25 give -480 and 160.
    in_->setPosition(Vec2(0, -h * (1 - t)));
    out_->setPosition(Vec2(0, h * t));
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return createAndInit<TransitionFade>(duration, scene);
}

void TransitionFade::layout(float t) {
    // The scenes swap at the midpoint, exactly when the overlay is fully opaque, so the cut is
    // hidden.
    showIn_ = t >= 0.5f;
    in_->setVisible(showIn_);
    out_->setVisible(!showIn_);
}

void TransitionFade::drawOverlay(Renderer& renderer, const AffineTransform& world, float t) {
    // Alpha rises to 1 at t = 0.5 and falls again: 0.25 and 0.75 both give 0.5.
    float alpha = t < 0.5f ? t * 2 : (1 - t) * 2;
    Director* d = Director::getInstance();
    Vec2 o = d->getVisibleOrigin();
    Size s = d->getVisibleSize();
    Color4B c{0, 0, 0, uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f)};
    Quad q;
    // The quad covers the director's visible area and carries no texture, only the black vertex
    // colour.
    q.bl = {world.apply(o), {0, 1}, c};
    q.br = {world.apply(Vec2(o.x + s.width, o.y)), {1, 1}, c};
    q.tl = {world.apply(Vec2(o.x, o.y + s.height)), {0, 0}, c};
    q.tr = {world.apply(Vec2(o.x + s.width, o.y + s.height)), {1, 0}, c};
    renderer.drawQuads(nullptr, &q, 1);
}

} // namespace eng
