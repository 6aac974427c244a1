#include "support/EngineFixture.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

using namespace eng;

namespace {
std::vector<std::string> g_log;

EventListenerTouchOneByOne* logging(const std::string& name, bool claim, bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [=](Touch*, Event*) {
        g_log.push_back(name + " began");
        return claim;
    };
    l->onTouchEnded = [=](Touch*, Event*) { g_log.push_back(name + " ended"); };
    return l;
}

void tap(int id, Vec2 p) {
    TouchInput::instance().touchesBegan({{id, p}});
    TouchInput::instance().touchesEnded({{id, p}});
}
} // namespace

class EventsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_log.clear();
    }
};

TEST_F(EventsTest, FrontMostNodeHearsFirstAndSwallowingHidesTheTouchFromThoseBehind) {
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(front, 2);
    scene->addChild(back, 1);
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(logging("back", true, false), back);
    auto* frontListener = logging("front", true, true);
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(frontListener, front);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [](const std::vector<Touch*>& t, Event*) {
        g_log.push_back("all " + std::to_string(t.size()));
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(all, scene);

    tap(1, {5, 5});
    EXPECT_EQ(g_log, (std::vector<std::string>{"front began", "front ended"}));

    g_log.clear();
    frontListener->setSwallowTouches(false);
    tap(1, {5, 5});
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"front began", "back began", "all 1", "front ended", "back ended"}));
}

TEST_F(EventsTest, DecliningListenerGetsNoMoreEventsForThatTouch) {
    Node* n = Node::create();
    scene->addChild(n);
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(logging("n", false, true), n);
    tap(3, {1, 1});
    EXPECT_EQ(g_log, (std::vector<std::string>{"n began"}));
}

TEST_F(EventsTest, HiddenNodesStillHearTouchesAndListenersGoWithTheirNode) {
    Node* hidden = Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden);
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(logging("hidden", true, false),
                                                                       hidden);
    tap(1, {0, 0});
    EXPECT_EQ(g_log.size(), 2u);

    size_t before = EventDispatcher::instance().listenerCount();
    hidden->removeFromParent();
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), before - 1);
    g_log.clear();
    tap(1, {0, 0});
    EXPECT_TRUE(g_log.empty());
}

TEST_F(EventsTest, ListenersOfNodesOutsideTheRunningSceneAreSilent) {
    Node* loose = Node::create();
    loose->retain();
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(logging("loose", true, false), loose);
    tap(1, {0, 0});
    EXPECT_TRUE(g_log.empty());
    scene->addChild(loose); // entering the running scene activates it
    tap(1, {0, 0});
    EXPECT_EQ(g_log.size(), 2u);
    loose->release();
}

TEST_F(EventsTest, AllTouchesOfOneReportArriveTogetherInOrderWithStableIds) {
    std::vector<std::vector<int>> began, moved;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) {
        began.emplace_back();
        for (Touch* x : t)
            began.back().push_back(x->getId());
    };
    all->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) {
        moved.emplace_back();
        for (Touch* x : t)
            moved.back().push_back(x->getId());
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(all, scene);
    TouchInput::instance().touchesBegan({{7, {1, 1}}, {2, {2, 2}}});
    TouchInput::instance().touchesMoved({{2, {3, 3}}, {7, {4, 4}}});
    TouchInput::instance().touchesEnded({{7, {4, 4}}, {2, {3, 3}}});
    EXPECT_EQ(began, (std::vector<std::vector<int>>{{7, 2}}));
    EXPECT_EQ(moved, (std::vector<std::vector<int>>{{2, 7}}));
    EXPECT_EQ(TouchInput::instance().activeCount(), 0u);
}

TEST_F(EventsTest, KeyReleaseReachesLayersWithKeyboardEnabled) {
    struct KeyLayer : Layer {
        std::vector<int> released;
        void onKeyReleased(KeyCode c, Event*) override { released.push_back(int(c)); }
    };
    auto* layer = new KeyLayer();
    layer->init();
    layer->autorelease();
    layer->setKeyboardEnabled(true);
    scene->addChild(layer);
    EventKeyboard up(KeyCode::KEY_BACK, false);
    EventDispatcher::instance().dispatchKeyboardEvent(up);
    EXPECT_EQ(layer->released, std::vector<int>{6});
}
