// The bells on the real engine and content: the back button answers only a lift on it, other keys
// stay, the hedgehog, the note colours, and a fresh scene on every entry (the wobble, the back
// button's place and the back key are in instruments_test.cpp).
#include "InstrumentFixture.h"

#include "engine/events/TouchInput.h"
#include "engine/scenefile/ActionTimeline.h"
#include "helpers/NodeHelpers.h"
#include "instruments/BellsScene.h"
#include "instruments/ChimesScene.h"

using namespace eng;
using namespace toytest;

namespace {

class BellsTest : public InstrumentTest<BellsScene> {
protected:
    static Node* backButton(BellsScene* bells) { return node(bells, "back"); }
};

} // namespace

TEST_F(BellsTest, OtherKeysStay) {
    start();
    keyReleased(KeyCode::KEY_SPACE);
    frames(2);
    EXPECT_NE(screen<BellsScene>(), nullptr);
    EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);
}

TEST_F(BellsTest, BackButtonGoesBackOnlyWhenTheFingerIsLiftedOnIt) {
    BellsScene* bells = start();
    Vec2 back = centreOf(backButton(bells));

    press(1, back);
    slide(1, {480, 320});
    lift(1, {480, 320});
    frames(kTransitionFrames + 1);
    EXPECT_EQ(screen<BellsScene>(), bells) << "slid off before lifting: nothing happens";

    press(2, back);
    slide(2, back + Vec2(2, 1));
    lift(2, back + Vec2(2, 1));
    EXPECT_NE(expectSlideFromBottomTo<ChimesScene>(), nullptr);
}

TEST_F(BellsTest, TwoFingersOnTwoBellsBothWobbleAndSoundAndTheHedgehogRestarts) {
    BellsScene* bells = start();
    ActionTimeline* hedgehog = bells->getTimeline();
    ASSERT_NE(hedgehog, nullptr);
    EXPECT_FALSE(hedgehog->isPlaying()) << "stands still until the first press";

    tap(keyAt(bells, 0));
    frames(20);
    ASSERT_GE(hedgehog->getCurrentFrame(), 15);

    TouchInput::instance().touchesBegan({{1, keyAt(bells, 2)}, {2, keyAt(bells, 5)}});
    EXPECT_TRUE(hedgehog->isPlaying());
    EXPECT_EQ(hedgehog->getCurrentFrame(), 0);
    EXPECT_FALSE(hedgehog->isLooping());
    TouchRecordList* held = bells->getActiveTouches();
    ASSERT_EQ(held->size(), 2u);
    EXPECT_EQ(held->at(0)->keyIndex, 2);
    EXPECT_EQ(held->at(1)->keyIndex, 5);
    for (MTouch* t : *held)
        EXPECT_GT(t->soundId, 0) << "the bell's sound was found and played";
    frames(3);
    for (int k : {2, 5})
        EXPECT_LT(bells->getKeySprites()->at(size_t(k))->getRotation(), 0) << "bell " << k + 1 << " wobbles";
    EXPECT_EQ(bells->getKeySprites()->at(3)->getRotation(), 0);
}

TEST_F(BellsTest, EachBellSpawnsNotesOfItsColourAndNoneUsesColourFive) {
    BellsScene* bells = start();
    const int colours[6] = {0, 1, 2, 3, 4, 6};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        for (int j = 0; j < 3; ++j) {
            std::string image = "note" + to_str(colours[k]) + to_str(j) + ".png";
            Texture2D* expected = TextureCache::instance().getTextureForKey(image);
            ASSERT_NE(expected, nullptr) << image;
            EXPECT_EQ(bells->getKeyEmitters()->at(size_t(k))->at(size_t(j))->getTexture(), expected) << image;
            for (int v = 0; v < 3; ++v)
                EXPECT_NE(bells->getKeyEmitters()->at(size_t(k))->at(size_t(j))->getTexture(),
                          TextureCache::instance().getTextureForKey("note5" + to_str(v) + ".png"));
        }
    }
    // The finger spawns them, one emitter at 25 per second.
    Vec2 at = keyAt(bells, 5);
    press(1, at);
    int emitting = 0;
    for (auto* e : *bells->getKeyEmitters()->at(5)) {
        if (e->getEmissionRate() == 0) continue;
        ++emitting;
        EXPECT_FLOAT_EQ(e->getEmissionRate(), 25);
        Vec2 spawn = bells->convertToWorldSpace(e->getPosition());
        EXPECT_NEAR(spawn.x, at.x, 1e-3);
        EXPECT_NEAR(spawn.y, at.y, 1e-3);
    }
    EXPECT_EQ(emitting, 1);
    lift(1, at);
}

TEST_F(BellsTest, ReenteringBuildsAFreshSceneWithNoHeldKeys) {
    BellsScene* bells = start();
    press(7, keyAt(bells, 3)); // still held when leaving
    ASSERT_EQ(bells->getActiveTouches()->size(), 1u);
    keyReleased(KeyCode::KEY_BACK);
    ChimesScene* chimes = expectSlideFromBottomTo<ChimesScene>();
    ASSERT_NE(chimes, nullptr);

    tap(chimes->getRoot()->findDescendant("advanced"));
    BellsScene* again = expectSlideFromTopTo<BellsScene>();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->getActiveTouches()->empty());
    EXPECT_FALSE(again->getTimeline()->isPlaying());
    for (Sprite* bell : *again->getKeySprites())
        EXPECT_EQ(bell->getRotation(), 0);
    lift(7, keyAt(again, 3)); // the old finger's lift finds no record
    frames(1);
    EXPECT_TRUE(again->getActiveTouches()->empty());
}
