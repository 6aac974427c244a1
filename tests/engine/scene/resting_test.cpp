// When a window loop may stop running frames: what the director, the scheduler and the action
// manager report as still to do, and how time that passed without frames reaches the timers.
#include "support/EngineFixture.h"

#include "engine/actions/Action.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/scene/Scheduler.h"
#include "engine/scenefile/ActionTimeline.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace eng;

namespace {

class Ticking : public Node {
public:
    static Ticking* create() { return createAndInit<Ticking>(); }
    void update(float) override {}
};

constexpr double kNever = std::numeric_limits<double>::infinity();

double untilNeeded() {
    return Director::getInstance()->secondsUntilNextFrameNeeded();
}

} // namespace

TEST_F(EngineTest, WhatKeepsFramesRunning) {
    Node* outside = Node::create(); // never entered: its children's updates and actions wait
    outside->retain();
    struct Case {
        const char* what;
        std::function<void(Scene*)> setUp;
        double expected; // seconds until a frame is needed
    };
    const std::vector<Case> cases = {
        {"a still scene", [](Scene*) {}, kNever},
        {"a node update",
         [](Scene* s) { s->addChild(Ticking::create()), s->getChildren().back()->scheduleUpdate(); }, 0},
        {"a moving node",
         [](Scene* s) {
             Node* n = Node::create();
             s->addChild(n);
             n->runAction(MoveBy::create(1, Vec2(10, 0)));
         },
         0},
        {"a delay before a call", [](Scene* s) { s->runAction(DelayTime::create(3)); }, 0},
        {"a timeline resting on a frame", [](Scene* s) { s->runAction(ActionTimeline::create()); }, kNever},
        {"a playing timeline",
         [](Scene* s) {
             ActionTimeline* t = ActionTimeline::create();
             t->setEndFrame(30);
             s->runAction(t);
             t->gotoFrameAndPlay(0, true);
         },
         0},
        {"an emitter with nothing to emit",
         [](Scene* s) {
             auto* e = ParticleSystemQuad::createWithTotalParticles(10);
             e->setDuration(ParticleSystemQuad::DURATION_INFINITY);
             e->setEmissionRate(0);
             s->addChild(e);
         },
         kNever},
        {"an emitter emitting",
         [](Scene* s) {
             auto* e = ParticleSystemQuad::createWithTotalParticles(10);
             e->setDuration(ParticleSystemQuad::DURATION_INFINITY);
             e->setEmissionRate(5);
             s->addChild(e);
         },
         0},
        {"an emitter counting to its end",
         [](Scene* s) {
             auto* e = ParticleSystemQuad::createWithTotalParticles(10);
             e->setDuration(2);
             e->setEmissionRate(0);
             s->addChild(e);
         },
         0},
        {"a timer every 2 s", [](Scene* s) { Scheduler::instance().schedule([](float) {}, s, 2.0f, "t"); },
         2.0},
        {"a timer of every frame", [](Scene* s) { Scheduler::instance().schedule([](float) {}, s, 0, "t"); },
         0},
        {"a one-shot timer", [](Scene* s) { Scheduler::instance().scheduleOnce([](float) {}, s, 0.5f, "t"); },
         0.5},
        {"the update and action of a node outside the running scene",
         [&outside](Scene*) {
             Node* n = Ticking::create();
             outside->addChild(n);
             n->scheduleUpdate();
             n->runAction(MoveBy::create(1, Vec2(10, 0)));
         },
         kNever},
        {"a function queued for the main thread", [](Scene*) { MainThreadQueue::instance().post([] {}); }, 0},
        {"a scene change", [](Scene*) { Director::getInstance()->replaceScene(Scene::create()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Director::getInstance()->reset();
        Scene* s = Scene::create();
        Director::getInstance()->runWithScene(s);
        frames(1);
        c.setUp(s);
        if (std::isinf(c.expected))
            EXPECT_EQ(untilNeeded(), c.expected);
        else
            EXPECT_NEAR(untilNeeded(), c.expected, 1e-6);
    }
    outside->release();
}

TEST_F(EngineTest, ParticlesInFlightKeepFramesRunningUntilTheLastIsGone) {
    auto* e = ParticleSystemQuad::createWithTotalParticles(10);
    e->setDuration(ParticleSystemQuad::DURATION_INFINITY);
    e->setLife(0.5f);
    e->setEmissionRate(20);
    scene->addChild(e);
    frames(10);
    e->setEmissionRate(0);
    ASSERT_GT(e->getParticleCount(), 0);
    EXPECT_EQ(untilNeeded(), 0) << "particles still move";
    seconds(1);
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_EQ(untilNeeded(), kNever);
}

TEST_F(EngineTest, TimeWithoutFramesReachesTheTimersOnce) {
    int fired = 0, repeated = 0;
    float firedAfter = 0;
    Scheduler::instance().scheduleOnce([&](float elapsed) { ++fired, firedAfter = elapsed; }, scene, 2.0f,
                                       "once");
    Scheduler::instance().schedule([&](float) { ++repeated; }, scene, 1.0f, "every second");
    frames(30); // half a second of frames
    EXPECT_NEAR(untilNeeded(), 0.5, 0.02);
    Director::getInstance()->passTimeWithoutFrames(0.25);
    EXPECT_NEAR(untilNeeded(), 0.25, 0.02) << "the repeating timer has a quarter of a second left";
    Director::getInstance()->passTimeWithoutFrames(5.0);
    EXPECT_EQ(untilNeeded(), 0);
    EXPECT_EQ(fired + repeated, 0) << "nothing runs without a frame";
    frames(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(repeated, 1) << "a repeating timer that fell due several times fires once";
    EXPECT_GE(firedAfter, 2.0f);
    EXPECT_NEAR(Director::getInstance()->getTotalTime(), 0.5 + 0.25 + 5.0 + 1.0 / 60, 1e-3);
}
