// Buttons on the real engine: touches fed through TouchInput into a running scene.
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;
using ui::Button;
using Type = ui::Widget::TouchEventType;

namespace {

Texture2D* solidTexture(int w, int h) {
    return Texture2D::createWithPixels(w, h, std::vector<uint8_t>(size_t(w * h * 4), 255));
}

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        TextureCache::instance().addTexture("btn_normal.png", solidTexture(100, 50));
        TextureCache::instance().addTexture("btn_pressed.png", solidTexture(90, 40));
        TextureCache::instance().addTexture("btn_disabled.png", solidTexture(80, 30));
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        button = Button::create("btn_normal.png", "btn_pressed.png", "btn_disabled.png");
        button->setPosition(300, 300);
        button->addTouchEventListener([this](Ref* sender, Type t) {
            EXPECT_EQ(sender, button);
            events.push_back(t);
        });
        scene->addChild(button);
        // Everything a button does not swallow ends up here.
        behind = EventListenerTouchAllAtOnce::create();
        behind->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) {
            behindCount += int(t.size());
        };
        EventDispatcher::instance().addEventListenerWithFixedPriority(behind, 1);
        frame();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        TextureCache::instance().removeAll();
        SpriteFrameCache::instance().removeAll();
    }
    static void frame() { Director::getInstance()->mainLoop(1.0f / 60); }
    static void down(Vec2 p, int id = 1) { TouchInput::instance().touchesBegan({{id, p}}); }
    static void move(Vec2 p, int id = 1) { TouchInput::instance().touchesMoved({{id, p}}); }
    static void up(Vec2 p, int id = 1) { TouchInput::instance().touchesEnded({{id, p}}); }

    Scene* scene = nullptr;
    Button* button = nullptr;
    EventListenerTouchAllAtOnce* behind = nullptr;
    std::vector<Type> events;
    int behindCount = 0;
};

TEST_F(ButtonTest, ContentSizeAndImagesFollowThePress) {
    EXPECT_EQ(button->getContentSize(), Size(100, 50));
    EXPECT_EQ(button->getDisplayedFrame(), button->getNormalFrame());
    down({300, 300});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->getDisplayedFrame(), button->getPressedFrame());
    move({500, 500}); // dragged off: normal image again
    EXPECT_EQ(button->getDisplayedFrame(), button->getNormalFrame());
    move({310, 305}); // and back on
    EXPECT_EQ(button->getDisplayedFrame(), button->getPressedFrame());
    up({310, 305});
    EXPECT_EQ(button->getDisplayedFrame(), button->getNormalFrame());
    button->setEnabled(false);
    EXPECT_EQ(button->getDisplayedFrame(), button->getDisabledFrame());
}

TEST_F(ButtonTest, EndedOnlyWhenLiftedInside) {
    struct Case {
        const char* what;
        std::vector<Vec2> moves;
        Vec2 lift;
        bool cancel;
        std::vector<Type> expected;
    };
    const std::vector<Case> cases = {
        {"tap", {}, {300, 300}, false, {Type::BEGAN, Type::ENDED}},
        {"lifted on the corner", {}, {350, 325}, false, {Type::BEGAN, Type::ENDED}},
        {"lifted just outside", {}, {350.5f, 300}, false, {Type::BEGAN, Type::CANCELED}},
        {"dragged off", {{400, 300}}, {400, 300}, false, {Type::BEGAN, Type::MOVED, Type::CANCELED}},
        {"dragged off and back",
         {{400, 300}, {300, 310}},
         {300, 310},
         false,
         {Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED}},
        {"cancelled inside", {}, {300, 300}, true, {Type::BEGAN, Type::CANCELED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        down({300, 300});
        for (Vec2 m : c.moves)
            move(m);
        if (c.cancel)
            TouchInput::instance().touchesCancelled({{1, c.lift}});
        else
            up(c.lift);
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(button->isHighlighted());
    }
    EXPECT_EQ(behindCount, 0) << "the button swallows the touches it claims";
}

TEST_F(ButtonTest, RotatedAndScaledButtonIsHitWhereItIsDrawn) {
    // Turned a quarter clockwise and doubled: 100 wide (from the height) by 200 tall on screen.
    button->setRotation(90);
    button->setScale(2);
    struct Case {
        Vec2 land;
        bool claimed;
    };
    const Case cases[] =
        {
            {{300, 300}, true},  {{350, 300}, true}, {{250, 300}, true},  {{300, 400}, true},
            {{300, 200}, true},  {{350, 400}, true}, {{351, 300}, false}, {{300, 401}, false},
            {{400, 300}, false}, // inside the unturned rectangle, outside the turned one
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.land.x << "," << c.land.y);
        events.clear();
        down(c.land);
        up(c.land);
        std::vector<Type> expected;
        if (c.claimed) expected = {Type::BEGAN, Type::ENDED};
        EXPECT_EQ(events, expected);
    }
    // Landed in the middle and lifted on the turned edge: still on the button.
    events.clear();
    down({300, 300});
    up({300, 200});
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

TEST_F(ButtonTest, HiddenOrDisabledButtonsTakeNoTouch) {
    auto* holder = ui::Widget::create();
    holder->setAnchorPoint({0, 0});
    scene->addChild(holder);
    button->retain();
    button->removeFromParent();
    holder->addChild(button);
    button->release();
    frame();

    struct Case {
        const char* what;
        void (*apply)(Button*, ui::Widget*);
    };
    const Case cases[] = {
        {"hidden", [](Button* b, ui::Widget*) { b->setVisible(false); }},
        {"parent hidden", [](Button*, ui::Widget* h) { h->setVisible(false); }},
        {"disabled", [](Button* b, ui::Widget*) { b->setEnabled(false); }},
        {"parent disabled", [](Button*, ui::Widget* h) { h->setEnabled(false); }},
        {"touch disabled", [](Button* b, ui::Widget*) { b->setTouchEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->setVisible(true);
        button->setEnabled(true);
        button->setTouchEnabled(true);
        holder->setVisible(true);
        holder->setEnabled(true);
        c.apply(button, holder);
        events.clear();
        behindCount = 0;
        down({300, 300});
        up({300, 300});
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(behindCount, 1) << "the touch goes on to the listeners behind";
    }
}

TEST_F(ButtonTest, SheetFramesAndRemovalInsideTheCallback) {
    Texture2D* sheet = solidTexture(256, 256);
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 64, 32)), "play.png");
    auto* b = Button::create();
    b->loadTextures("play.png", "", "", ui::TextureResType::PLIST);
    EXPECT_EQ(b->getContentSize(), Size(64, 32));
    EXPECT_EQ(b->getDisplayedFrame()->getRect(), Rect(0, 0, 64, 32));
    b->setPosition(100, 100);
    int ended = 0;
    b->addTouchEventListener([&](Ref* sender, Type t) {
        if (t != Type::ENDED) return;
        ++ended;
        static_cast<Node*>(sender)->removeFromParent(); // frees the button right here
    });
    scene->addChild(b);
    frame();
    down({100, 100});
    up({100, 100});
    EXPECT_EQ(ended, 1);
    frame();
    down({100, 100});
    up({100, 100});
    EXPECT_EQ(ended, 1);

    // A button taken out and put back takes touches again.
    button->retain();
    button->removeFromParent();
    scene->addChild(button);
    button->release();
    events.clear();
    down({300, 300});
    up({300, 300});
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

} // namespace
