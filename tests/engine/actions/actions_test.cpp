#include "support/EngineFixture.h"

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

using namespace eng;

TEST_F(EngineTest, RestartedRotationStartsFromTheCurrentAngle) {
    Node* n = Node::create();
    scene->addChild(n);
    auto wobble = [&] {
        n->stopAllActions();
        n->runAction(Sequence::create(RotateTo::create(0.5f, -15), RotateTo::create(1.0f, 15),
                                      RotateTo::create(0.5f, 0)));
    };
    wobble();
    frames(16); // first tick at 0, then 15 steps: a quarter second into the first half-second leg
    float mid = n->getRotation();
    EXPECT_NEAR(mid, -7.5f, 0.6f);
    wobble();
    frames(1); // first tick of the restarted action: nothing moved yet
    EXPECT_FLOAT_EQ(n->getRotation(), mid);
    frames(15);
    // Now halfway from mid to -15.
    EXPECT_NEAR(n->getRotation(), (mid + -15) / 2, 0.6f);
    seconds(2.1f);
    EXPECT_FLOAT_EQ(n->getRotation(), 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineTest, DelayThenCallFiresOnTheExpectedFrameAndStopCancelsIt) {
    Node* n = Node::create();
    scene->addChild(n);
    int fired = 0;
    n->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ++fired; })));
    frames(12); // first tick plus 11 steps = 0.1833 s
    EXPECT_EQ(fired, 0);
    frames(1); // 0.2 s
    EXPECT_EQ(fired, 1);

    n->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ++fired; })));
    frames(6);
    n->stopAllActions();
    frames(30);
    EXPECT_EQ(fired, 1);
}

TEST_F(EngineTest, MoveScaleAndEasedPulse) {
    Node* n = Node::create();
    scene->addChild(n);
    n->setPosition(10, 10);
    n->runAction(MoveBy::create(0.5f, {0, 100}));
    n->runAction(ScaleTo::create(0.5f, 2));
    seconds(0.6f);
    EXPECT_FLOAT_EQ(n->getPositionY(), 110);
    EXPECT_FLOAT_EQ(n->getScale(), 2);

    n->setScale(0.8f);
    n->runAction(RepeatForever::create(EaseQuadraticActionInOut::create(
        Sequence::create(ScaleTo::create(0.75f, 0.9f), ScaleTo::create(0.75f, 1.0f)))));
    float lo = 10, hi = 0;
    for (int i = 0; i < 60 * 4; ++i) {
        frames(1);
        lo = std::min(lo, n->getScale());
        if (i > 60 * 2) hi = std::max(hi, n->getScale());
    }
    EXPECT_GE(lo, 0.8f - 1e-4f);
    EXPECT_NEAR(hi, 1.0f, 0.01f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(EaseQuadraticActionInOut::ease(0.5f), 0.5f);
    EXPECT_LT(EaseQuadraticActionInOut::ease(0.25f), 0.25f);
}

TEST_F(EngineTest, UpdateCanStopItselfAndNodesOutsideTheSceneDoNotRun) {
    struct Counter : Node {
        int calls = 0;
        void update(float) override {
            if (++calls == 3) unscheduleUpdate();
        }
    };
    auto* inScene = new Counter();
    inScene->autorelease();
    scene->addChild(inScene);
    inScene->scheduleUpdate();
    auto* detached = new Counter();
    detached->autorelease();
    detached->retain();
    detached->scheduleUpdate();
    frames(10);
    EXPECT_EQ(inScene->calls, 3);
    EXPECT_EQ(detached->calls, 0);
    detached->release();
}
