#include "support/EngineFixture.h"

#include "engine/actions/Action.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Transition.h"

#include <thread>

#include <string>
#include <vector>

using namespace eng;

namespace {
struct Journal {
    std::vector<std::string> lines;
};

class TracedScene : public Scene {
public:
    static TracedScene* make(Journal* j, std::string name) {
        auto* s = new TracedScene();
        s->init();
        s->journal_ = j;
        s->name_ = std::move(name);
        s->autorelease();
        return s;
    }
    ~TracedScene() override { journal_->lines.push_back(name_ + " destroyed"); }
    void onEnter() override {
        Scene::onEnter();
        journal_->lines.push_back(name_ + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        journal_->lines.push_back(name_ + " enter finished");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        journal_->lines.push_back(name_ + " exit starts");
    }
    void onExit() override {
        Scene::onExit();
        journal_->lines.push_back(name_ + " exit");
    }

private:
    Journal* journal_ = nullptr;
    std::string name_;
};
} // namespace

TEST_F(EngineTest, ImmediateSwitchOrdersCallbacksAndDestroysTheOldScene) {
    Director::getInstance()->reset();
    Journal j;
    Director::getInstance()->runWithScene(TracedScene::make(&j, "A"));
    frames(1);
    Director::getInstance()->replaceScene(TracedScene::make(&j, "B"));
    frames(1);
    std::vector<std::string> expected = {"A enter", "A enter finished", "A exit starts", "A exit",
                                         "B enter", "B enter finished", "A destroyed"};
    EXPECT_EQ(j.lines, expected);
    Director::getInstance()->reset(); // B reports to j when destroyed
}

TEST_F(EngineTest, TransitionsOrderCallbacksAndDestroyTheOldSceneAfterTheSwitch) {
    using Maker = Scene* (*)(float, Scene*);
    Maker makers[] = {
        [](float d, Scene* s) -> Scene* { return TransitionSlideInT::create(d, s); },
        [](float d, Scene* s) -> Scene* { return TransitionSlideInB::create(d, s); },
        [](float d, Scene* s) -> Scene* { return TransitionFade::create(d, s); },
    };
    for (Maker make : makers) {
        Director::getInstance()->reset();
        Journal j;
        Director::getInstance()->runWithScene(TracedScene::make(&j, "A"));
        frames(1);
        j.lines.clear();
        auto* b = TracedScene::make(&j, "B");
        Director::getInstance()->replaceScene(make(0.5f, b));
        frames(1);
        std::vector<std::string> started = {"A exit starts", "B enter"};
        EXPECT_EQ(j.lines, started);
        EXPECT_FALSE(EventDispatcher::instance().isEnabled()) << "input is held back during a transition";
        frames(29);
        EXPECT_EQ(j.lines.size(), 2u) << "still switching just before 0.5 s";
        frames(1);
        std::vector<std::string> done = {"A exit starts", "B enter", "A exit", "B enter finished",
                                         "A destroyed"};
        EXPECT_EQ(j.lines, done);
        EXPECT_EQ(Director::getInstance()->getRunningScene(), b);
        EXPECT_EQ(b->getPosition(), Vec2(0, 0));
        EXPECT_TRUE(EventDispatcher::instance().isEnabled());
        Director::getInstance()->reset(); // B reports to j when destroyed
    }
}

TEST_F(EngineTest, SlideInFromTopMovesTheNewSceneDownIntoPlace) {
    Scene* b = Scene::create();
    Director::getInstance()->replaceScene(TransitionSlideInT::create(0.5f, b));
    frames(1);
    EXPECT_FLOAT_EQ(b->getPositionY(), 640);
    frames(15);
    EXPECT_NEAR(b->getPositionY(), 320, 1);
    frames(15);
    Scene* c = Scene::create();
    Director::getInstance()->replaceScene(TransitionSlideInB::create(0.5f, c));
    frames(2);
    EXPECT_LT(c->getPositionY(), 0);
}

TEST_F(EngineTest, AThousandSceneSwitchesLeakNothing) {
    auto build = [] {
        Scene* s = Scene::create();
        Layer* l = Layer::create();
        for (int i = 0; i < 20; ++i) {
            Node* n = Node::create();
            n->runAction(RepeatForever::create(RotateTo::create(1, 90)));
            l->addChild(n);
        }
        l->setKeyboardEnabled(true);
        s->addChild(l);
        return s;
    };
    Director::getInstance()->replaceScene(build());
    frames(2);
    int64_t baseline = Ref::liveCount();
    for (int i = 0; i < 1000; ++i) {
        if (i % 10 == 0)
            Director::getInstance()->replaceScene(TransitionFade::create(0.05f, build()));
        else
            Director::getInstance()->replaceScene(build());
        frames(i % 10 == 0 ? 5 : 1);
    }
    frames(10);
    EXPECT_EQ(Ref::liveCount(), baseline);
}

TEST_F(EngineTest, QueuedFunctionsRunAtTheStartOfTheNextFrameOnTheMainThread) {
    int ran = 0;
    std::thread worker([&] { MainThreadQueue::instance().post([&] { ++ran; }); });
    worker.join();
    EXPECT_EQ(ran, 0);
    frames(1);
    EXPECT_EQ(ran, 1);
    Director::getInstance()->end();
    EXPECT_TRUE(Director::getInstance()->isEnding());
}
