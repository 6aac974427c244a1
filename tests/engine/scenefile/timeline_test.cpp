// Timelines of scene files, run as actions on the fixed engine clock.
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

const char* const kHedgehog = R"({
  "format": "mt-scene/1",
  "root": { "type": "node", "name": "root", "children": [
    { "type": "sprite", "name": "hedgehog", "frame": "hedgehog_0.png", "position": [10, 20], "children": [
      { "type": "sprite", "name": "hand", "rotation": 5, "scale": 1 } ] } ] },
  "timeline": { "fps": 60, "end": 30, "tracks": [
    { "node": "hedgehog", "property": "position", "keys": [ { "f": 0, "v": [0, 0] }, { "f": 30, "v": [300, 60] } ] },
    { "node": "hedgehog", "property": "frame",
      "keys": [ { "f": 0, "v": "hedgehog_0.png" }, { "f": 10, "v": "hedgehog_1.png" } ] },
    { "node": "hand", "property": "rotation", "keys": [ { "f": 15, "v": -20 }, { "f": 5, "v": 0 }, { "f": 30, "v": 0 } ] },
    { "node": "hand", "property": "scale", "keys": [ { "f": 0, "v": 1 }, { "f": 20, "v": [2, 3] } ] },
    { "node": "hand", "property": "visible", "keys": [ { "f": 0, "v": true }, { "f": 12, "v": false } ] },
    { "node": "nobody", "property": "visible", "keys": [ { "f": 0, "v": false } ] }
  ] }
})";

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Texture2D* sheet = Texture2D::createWithPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255));
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 32, 32)),
                                                    "hedgehog_0.png");
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(sheet, Rect(32, 0, 32, 32)),
                                                    "hedgehog_1.png");
        scene = Scene::create();
        root = SceneReader::createNodeWithText(kHedgehog, "BellsScene.csb");
        ASSERT_NE(root, nullptr) << SceneReader::lastError();
        scene->addChild(root);
        Director::getInstance()->runWithScene(scene);
        hedgehog = root->findDescendantAs<Sprite>("hedgehog");
        hand = root->findDescendant("hand");
        timeline = SceneReader::createTimelineWithText(kHedgehog, "BellsScene.csb");
        ASSERT_NE(timeline, nullptr) << SceneReader::lastError();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        SpriteFrameCache::instance().removeAll();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            Director::getInstance()->mainLoop(1.0f / 60);
    }
    std::string frameName() const {
        return hedgehog->getSpriteFrame() ==
                       SpriteFrameCache::instance().getSpriteFrameByName("hedgehog_1.png")
                   ? "hedgehog_1.png"
                   : "hedgehog_0.png";
    }

    Scene* scene = nullptr;
    Node* root = nullptr;
    Sprite* hedgehog = nullptr;
    Node* hand = nullptr;
    ActionTimeline* timeline = nullptr;
};

TEST_F(TimelineTest, RunningDoesNothingUntilTold) {
    hedgehog->runAction(timeline);
    frames(10);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    EXPECT_EQ(timeline->getEndFrame(), 30);
    EXPECT_EQ(hedgehog->getPosition(), Vec2(10, 20)) << "the file's values stand";
}

TEST_F(TimelineTest, GotoFrameAndPauseShowsThatFrame) {
    hedgehog->runAction(timeline); // the runner itself is found by its tracks
    struct Case {
        int frame;
        Vec2 position;
        const char* spriteFrame;
        float rotation;
        Vec2 scale;
        bool handVisible;
    };
    const Case cases[] = {
        {0, {0, 0}, "hedgehog_0.png", 5, {1, 1}, true}, // before the rotation's first key: file value
        {10, {100, 20}, "hedgehog_1.png", -10, {1.5f, 2}, true},
        {15, {150, 30}, "hedgehog_1.png", -20, {1.75f, 2.5f}, false},
        {30, {300, 60}, "hedgehog_1.png", 0, {2, 3}, false},
        {99, {300, 60}, "hedgehog_1.png", 0, {2, 3}, false}, // clamped to the end
        {3, {30, 6}, "hedgehog_0.png", 5, {1.15f, 1.3f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        hand->setRotation(5); // as in the file, for the frames before the first key
        timeline->gotoFrameAndPause(c.frame);
        EXPECT_FALSE(timeline->isPlaying());
        EXPECT_NEAR(hedgehog->getPositionX(), c.position.x, 1e-3);
        EXPECT_NEAR(hedgehog->getPositionY(), c.position.y, 1e-3);
        EXPECT_EQ(frameName(), c.spriteFrame);
        EXPECT_NEAR(hand->getRotation(), c.rotation, 1e-3);
        EXPECT_NEAR(hand->getScaleX(), c.scale.x, 1e-3);
        EXPECT_NEAR(hand->getScaleY(), c.scale.y, 1e-3);
        EXPECT_EQ(hand->isVisible(), c.handVisible);
    }
    frames(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 3) << "paused stays put";
}

TEST_F(TimelineTest, PlayOnceStopsOnTheEndFrame) {
    root->runAction(timeline);
    int lastFrameCalls = 0;
    timeline->setLastFrameCallFunc([&] { ++lastFrameCalls; });
    timeline->gotoFrameAndPlay(0, false);
    EXPECT_TRUE(timeline->isPlaying());
    frames(1);
    EXPECT_EQ(timeline->getCurrentFrame(), 1) << "one frame per 1/60 s at 60 fps";
    EXPECT_NEAR(hedgehog->getPositionX(), 10, 1e-3);
    frames(28);
    EXPECT_EQ(timeline->getCurrentFrame(), 29);
    EXPECT_TRUE(timeline->isPlaying());
    frames(1);
    EXPECT_EQ(timeline->getCurrentFrame(), 30);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(lastFrameCalls, 1);
    frames(20);
    EXPECT_EQ(timeline->getCurrentFrame(), 30);
    EXPECT_EQ(hedgehog->getPosition(), Vec2(300, 60));
    // A restart while playing goes back to the start.
    timeline->gotoFrameAndPlay(0, false);
    frames(5);
    timeline->gotoFrameAndPlay(0, false);
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    EXPECT_EQ(hedgehog->getPosition(), Vec2(0, 0));
}

TEST_F(TimelineTest, LoopWrapsAndPauseResumeHold) {
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
    frames(30);
    EXPECT_EQ(timeline->getCurrentFrame(), 30);
    frames(1);
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    EXPECT_EQ(hedgehog->getPosition(), Vec2(0, 0));
    frames(4);
    timeline->pause();
    frames(10);
    EXPECT_EQ(timeline->getCurrentFrame(), 4);
    timeline->resume();
    frames(2);
    EXPECT_EQ(timeline->getCurrentFrame(), 6);
    EXPECT_TRUE(timeline->isLooping());

    // At 30 fps, one frame every two fixed steps.
    timeline->setFps(30);
    timeline->gotoFrameAndPlay(0, true);
    frames(10);
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
}

TEST_F(TimelineTest, SteppingPausedFramesWrapsAfterTheEnd) {
    // As a character stepped one pose per key press: at the end, the next press goes to 0.
    hedgehog->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
    timeline->pause();
    auto press = [&] {
        int c = timeline->getCurrentFrame();
        timeline->gotoFrameAndPause(c < timeline->getEndFrame() ? c + 1 : 0);
    };
    for (int i = 0; i < 31; ++i)
        press();
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    frames(3);
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
}

TEST_F(TimelineTest, FileWithoutTimelineGivesAnEmptyOne) {
    ActionTimeline* t = SceneReader::createTimelineWithText(R"({"root": {"type": "node"}})", "XyloScene.csb");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getEndFrame(), 0);
    EXPECT_TRUE(t->getTracks().empty());
    root->runAction(t);
    t->gotoFrameAndPlay(0, false);
    frames(2);
    EXPECT_FALSE(t->isPlaying());
}

} // namespace
