// Scroll views dragged by fed touches in a running scene.
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <vector>

using namespace eng;
using ui::ScrollView;
using Type = ui::Widget::TouchEventType;

namespace {

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // A 200 x 300 window at (100, 100) onto a 200 x 1000 list.
        view = ScrollView::create();
        view->setPosition(100, 100);
        view->setContentSize({200, 300});
        view->setInnerContainerSize({200, 1000});
        scene->addChild(view);
        frame();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        TextureCache::instance().removeAll();
    }
    static void frame() { Director::getInstance()->mainLoop(1.0f / 60); }
    // A finger pressed at from, moved in steps to to, and lifted there.
    static void drag(Vec2 from, Vec2 to, int steps = 4) {
        TouchInput::instance().touchesBegan({{1, from}});
        for (int i = 1; i <= steps; ++i)
            TouchInput::instance().touchesMoved({{1, from + (to - from) * (float(i) / float(steps))}});
        TouchInput::instance().touchesEnded({{1, to}});
    }
    float containerY() const { return view->getInnerContainerPosition().y; }

    Scene* scene = nullptr;
    ScrollView* view = nullptr;
};

TEST_F(ScrollViewTest, StartsAtTheTopAndChildrenGoIntoTheContainer) {
    EXPECT_FLOAT_EQ(containerY(), 300 - 1000); // the container's top edge at the view's top
    auto* item = Node::create();
    view->addChild(item, 3, "item");
    EXPECT_EQ(item->getParent(), view->getInnerContainer());
    EXPECT_EQ(item->getLocalZOrder(), 3);
    EXPECT_EQ(view->getInnerContainer()->getChildByName("item"), item);
    // Growing the view keeps the top in place.
    view->setContentSize({200, 400});
    EXPECT_FLOAT_EQ(containerY(), 400 - 1000);
    // A list shorter than the view sits at the view's top and does not move.
    view->setInnerContainerSize({200, 100});
    EXPECT_FLOAT_EQ(containerY(), 300);
    drag({200, 200}, {200, 350});
    EXPECT_FLOAT_EQ(containerY(), 300);
}

TEST_F(ScrollViewTest, DragScrollsAndClampsToTheEnds) {
    struct Case {
        const char* what;
        Vec2 from, to;
        int times;
        Vec2 end; // container position afterwards
    };
    const Case cases[] = {
        {"up a little", {200, 150}, {200, 250}, 1, {0, -600}},
        {"further up than the list", {200, 120}, {200, 390}, 3, {0, 0}}, // the list's bottom at the bottom
        {"back down past the top", {200, 390}, {200, 120}, 4, {0, -700}},
        {"sideways on a vertical list", {110, 200}, {290, 260}, 1, {0, -640}},
        {"landing outside the view", {200, 420}, {200, 100}, 1, {0, -640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.times; ++i)
            drag(c.from, c.to);
        EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, c.end.x);
        EXPECT_FLOAT_EQ(containerY(), c.end.y);
    }
}

TEST_F(ScrollViewTest, DragStartingOnAButtonScrollsAndCancelsThePress) {
    TextureCache::instance().addTexture(
        "cell.png", Texture2D::createWithPixels(80, 80, std::vector<uint8_t>(80 * 80 * 4, 255)));
    auto* cell = ui::Button::create("cell.png");
    cell->setPosition(100, 850); // in the container: 150 below its top, on screen at (200, 250)
    std::vector<Type> events;
    cell->addTouchEventListener([&](Ref*, Type t) { events.push_back(t); });
    view->addChild(cell);
    frame();

    TouchInput::instance().touchesBegan({{1, {200, 250}}});
    TouchInput::instance().touchesEnded({{1, {200, 250}}});
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED})) << "a tap still presses";
    EXPECT_FLOAT_EQ(containerY(), -700);

    events.clear();
    TouchInput::instance().touchesBegan({{1, {200, 250}}});
    TouchInput::instance().touchesMoved({{1, {200, 254}}}); // under the threshold: still a press
    EXPECT_TRUE(cell->isHighlighted());
    EXPECT_FLOAT_EQ(containerY(), -700);
    TouchInput::instance().touchesMoved({{1, {200, 290}}});
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_FLOAT_EQ(containerY(), -700 + 40) << "the content follows the finger from where it landed";
    TouchInput::instance().touchesEnded({{1, {200, 290}}}); // lifted on the moved button
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), Type::CANCELED);

    // Scrolled out of the window, the button takes no touch even where it is drawn.
    view->jumpToTop();
    cell->setPosition(100, 1050); // at (200, 450): outside the view
    events.clear();
    TouchInput::instance().touchesBegan({{1, {200, 450}}});
    TouchInput::instance().touchesEnded({{1, {200, 450}}});
    EXPECT_TRUE(events.empty());
}

TEST_F(ScrollViewTest, BounceOverscrollsThenSpringsBack) {
    view->setBounceEnabled(true);
    TouchInput::instance().touchesBegan({{1, {200, 300}}});
    TouchInput::instance().touchesMoved({{1, {200, 200}}}); // pull the top down
    float pulled = containerY();
    EXPECT_LT(pulled, -700.0f);
    EXPECT_GT(pulled, -700.0f - 300 * 0.25f - 0.01f) << "overscroll is limited";
    TouchInput::instance().touchesEnded({{1, {200, 200}}});
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_FLOAT_EQ(containerY(), -700);

    view->setBounceEnabled(false);
    view->setDirection(ScrollView::Direction::NONE);
    drag({200, 150}, {200, 300});
    EXPECT_FLOAT_EQ(containerY(), -700);
}

} // namespace
