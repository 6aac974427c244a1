#include "engine/scene/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/base/ReturnFreeMemory.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/render/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

namespace eng {

Director* Director::getInstance() {
    static Director d;
    return &d;
}

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    // The new view is retained before the old one is released.
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getDesignSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size(960, 640);
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : getDesignSize();
}

Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2();
}

// Does nothing once a scene runs. The reference taken here moves from next_ to running_ and is
// released when the scene is replaced or reset() is called.
void Director::runWithScene(Scene* scene) {
    if (!scene || running_) return;
    scene->retain();
    next_ = scene;
    setNextScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    if (next_) next_->release(); // a later request in the same frame wins
    next_ = scene;
}

// Plain to plain exits and cleans up the old scene, then enters the new one. Plain to transition
// only enters the transition and leaves the old scene entered. Transition to plain exits and
// cleans up the transition without entering the scene. Transition to transition only enters the
// new one.
void Director::setNextScene() {
    bool runningIsTransition = dynamic_cast<TransitionScene*>(running_) != nullptr;
    bool nextIsTransition = dynamic_cast<TransitionScene*>(next_) != nullptr;
    if (running_ && !nextIsTransition) {
        if (runningIsTransition) {
            // A transition hands over to its incoming scene, which has entered already.
            running_->onExit();
        } else {
            running_->onExitTransitionDidStart();
            running_->onExit();
        }
        running_->cleanup();
    }
    Scene* old = running_;
    running_ = next_;
    // Cleared before onEnter(), so a scene that calls replaceScene() while entering queues a
    // request for the next frame.
    next_ = nullptr;
    if (!runningIsTransition || nextIsTransition) {
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
    }
    if (old) old->release();
}

void Director::mainLoop(float dt) {
    dt_ = dt;
    time_ += dt;
    ++frames_;
    MainThreadQueue::instance().runPending();
    Scheduler::instance().update(dt);
    bool switched = next_ != nullptr;
    if (next_) setNextScene();
    if (renderer_ && running_) drawScene(*renderer_);
    AutoreleasePool::instance().drain();
    // The scene left behind is gone now: what only it showed need not stay decoded.
    if (switched) {
        TextureCache::instance().removeUnusedTextures();
        returnFreeMemory();
    }
}

double Director::secondsUntilNextFrameNeeded() const {
    if (next_ || ending_ || MainThreadQueue::instance().pendingCount() > 0) return 0;
    return Scheduler::instance().secondsUntilWork();
}

void Director::passTimeWithoutFrames(double seconds) {
    // Written this way round, the test also turns away NaN. Time moves on here, but the frame
    // count does not.
    if (!(seconds > 0)) return;
    time_ += seconds;
    Scheduler::instance().advanceWithoutFrames(seconds);
}

void Director::drawScene(Renderer& renderer) {
    renderer.beginFrame();
    if (running_) running_->visit(renderer, AffineTransform::identity(), 1.0f);
    renderer.endFrame();
}

void Director::reset() {
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    // The scene leaves first, while the scheduler, actions and events it may still use are in
    // place. A scene that was only waiting has not been entered by the director and is just
    // released.
    if (running_) {
        running_->onExitTransitionDidStart();
        running_->onExit();
        running_->cleanup();
        running_->release();
        running_ = nullptr;
    }
    TouchInput::instance().cancelAll();
    MainThreadQueue::instance().clear();
    AutoreleasePool::instance().drain();
    Scheduler::instance().reset();
    ActionManager::instance().reset();
    EventDispatcher::instance().removeAllEventListeners();
    EventDispatcher::instance().setEnabled(true);
    // A second drain, for what was autoreleased during the resets above.
    AutoreleasePool::instance().drain();
    ending_ = false;
    frames_ = 0;
    time_ = 0;
}

} // namespace eng
