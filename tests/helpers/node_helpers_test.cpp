#include "engine/events/Touch.h"
#include "engine/image/Image.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/EngineServices.h"
#include "engine/scene/Director.h"
#include "helpers/NodeHelpers.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

using namespace eng;

TEST(NodeHelpers, NumbersToTextAndBack) {
    EXPECT_EQ(to_str(0), "0");
    EXPECT_EQ(to_str(-5), "-5");
    EXPECT_EQ(to_str(12), "12");
    EXPECT_EQ(to_str(1234567890L), "1234567890");
    EXPECT_EQ(to_str(2.5f), "2.5");
    EXPECT_EQ(to_str(1.0 / 3), "0.333333");
    EXPECT_EQ(to_str(1e20), "1e+20");
    EXPECT_EQ(from_str_to_int("42abc"), 42);
    EXPECT_EQ(from_str_to_int("abc"), 0);
    EXPECT_EQ(from_str_to_long("-7"), -7);
    EXPECT_DOUBLE_EQ(from_str_to_double("2.5e1x"), 25.0);
    EXPECT_FLOAT_EQ(from_str_to_float("0.1"), 0.1f);
}

TEST(NodeHelpers, SpriteHitTestIncludesEdgesThroughScaleAndRotation) {
    Director::getInstance()->reset();
    Node* parent = Node::create();
    parent->setPosition(100, 0);
    parent->setScale(0.8f);
    Node* key = Node::create();
    key->setContentSize({50, 100});
    key->setAnchorPoint({0.5f, 0.5f});
    key->setPosition(0, 50);
    key->setRotation(180);
    parent->addChild(key);
    struct Case {
        Vec2 world;
        bool hit;
    } cases[] = {
        {{100, 40}, true}, {{120, 80}, true}, {{80, 0}, true}, {{121, 40}, false}, {{100, 81}, false}};
    for (const auto& c : cases) {
        Touch* t = Touch::create(1, c.world);
        EXPECT_EQ(isSpriteTouched(t, nullptr, key), c.hit) << c.world.x << "," << c.world.y;
    }
    parent->retain();
    parent->release();
    Director::getInstance()->reset();
}

TEST(NodeHelpers, LookAtPlacesTheNodeOnTheCircleTowardsTheTarget) {
    Node* eye = Node::create();
    lookAt(eye, {10, 10}, {10, -50}, 8);
    EXPECT_NEAR(eye->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(eye->getPositionY(), 2, 1e-4);
    lookAt(eye, {10, 10}, {10, 10}, 8); // no direction: to the right
    EXPECT_NEAR(eye->getPositionX(), 18, 1e-4);
    EXPECT_NEAR(eye->getPositionY(), 10, 1e-4);
    translateNode(eye, {-3, 4});
    EXPECT_NEAR(eye->getPositionX(), 15, 1e-4);
    EXPECT_NEAR(eye->getPositionY(), 14, 1e-4);
    Director::getInstance()->reset();
}

TEST(NodeHelpers, ForceLoadSpriteRenamesLoadsAndOptionallyRemoves) {
    installEngineServices();
    audio_fixtures::TempDir dir;
    uint8_t px[4 * 4 * 4];
    for (auto& b : px)
        b = 200;
    Image img;
    ASSERT_TRUE(img.initWithRawData(4, 4, px));
    std::string path = dir.file("icon.png");

    ASSERT_TRUE(img.saveToFile(path));
    long before = long(std::time(nullptr));
    Sprite* kept = forceLoadSprite(path, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getContentSize(), Size(4, 4));
    EXPECT_FALSE(std::filesystem::exists(path)) << "the file is gone under its old name";
    int renamed = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        long stamp = std::atol(name.substr(5).c_str());
        EXPECT_EQ(name.rfind("icon_", 0), 0u);
        EXPECT_GE(stamp, before);
        ++renamed;
    }
    EXPECT_EQ(renamed, 1);

    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        std::filesystem::remove(e.path());
    ASSERT_TRUE(img.saveToFile(path));
    EXPECT_NE(forceLoadSprite(path, true), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "removed after loading";

    EXPECT_EQ(forceLoadSprite(dir.file("missing.png"), false), nullptr);
    Director::getInstance()->reset();
}
