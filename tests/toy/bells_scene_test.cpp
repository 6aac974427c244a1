// The bells on the real engine and content: the way back to the chimes, the back button's place,
// the wobble, the hedgehog, the note colours, and a fresh scene on every entry.
#include "ToyFixture.h"

#include "engine/events/TouchInput.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "helpers/NodeHelpers.h"
#include "instruments/BellsScene.h"
#include "instruments/ChimesScene.h"

using namespace eng;
using namespace toytest;

namespace {

// Drives the bells screen with made-up touches and key events and reads back rotations, timeline,
// emitters and touch records. Input is handed over at once, while actions and transitions move on
// only through frames(), so the number of frames between an input and a check is part of each
// test. start() builds and runs a new scene, and margins must be set before it. Tests that leave
// the screen finish the half-second transition before using the next one.
class BellsTest : public ToyTest {
protected:
    BellsScene* start() {
        // run() also plays one frame. A missing layer is reported with EXPECT and null is
        // returned, since ASSERT cannot be used in a function that returns a value.
        run(BellsScene::createScene());
        BellsScene* bells = screen<BellsScene>();
        EXPECT_NE(bells, nullptr);
        return bells;
    }
    // World position at the moment of the call, so it has to be asked again for a new scene.
    static Vec2 bellAt(BellsScene* bells, int k) { return centreOf(bells->getKeySprites()->at(size_t(k))); }
    static Node* backButton(BellsScene* bells) { return bells->getRoot()->findDescendant("back"); }
};

} // namespace

TEST_F(BellsTest, BackKeyReturnsToTheChimesSlidingInFromTheBottom) {
    start();
    keyReleased(KeyCode::KEY_BACK);
    EXPECT_NE(expectSlideFromBottomTo<ChimesScene>(), nullptr);
}

TEST_F(BellsTest, OtherKeysStay) {
    start();
    keyReleased(KeyCode::KEY_SPACE);
    frames(2);
    // screen() gives null during a transition, so a non-null result also rules out one having
    // started; the next line rules out one still waiting.
    EXPECT_NE(screen<BellsScene>(), nullptr);
    EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);
}

TEST_F(BellsTest, BackButtonGoesBackOnlyWhenTheFingerIsLiftedOnIt) {
    BellsScene* bells = start();
    Vec2 back = centreOf(backButton(bells));

    press(1, back);
    slide(1, {480, 320});
    lift(1, {480, 320});
    // 31 frames outlast a whole transition, so a switch started by mistake would have replaced the
    // bells by now.
    frames(kTransitionFrames + 1);
    EXPECT_EQ(screen<BellsScene>(), bells) << "slid off before lifting: nothing happens";

    press(2, back);
    // A small slip of the finger, still on the button, must count as a lift on it.
    slide(2, back + Vec2(2, 1));
    lift(2, back + Vec2(2, 1));
    EXPECT_NE(expectSlideFromBottomTo<ChimesScene>(), nullptr);
}

TEST_F(BellsTest, BackButtonMovesLeftByTheHorizontalMargin) {
    // A second copy of the layout supplies the unshifted x, as the scene's own button has already
    // been moved.
    Node* file = SceneReader::createNodeWithFile("BellsScene.csb");
    ASSERT_NE(file, nullptr);
    float fileX = file->findDescendant("back")->getPositionX();
    struct Case {
        // With a margin of 88 the button sits at fileX - 88. In the last row only the vertical
        // margin is set, so x must stay at fileX.
        float hm, vm, scale;
    } cases[] = {{0, 0, 1}, {88, 0, 0.84507f}, {0, 42.667f, 0.88889f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hm);
        // Drops the chimes left running by the previous round; the new margins then have to be in
        // place before start() builds the scene.
        Director::getInstance()->reset();
        setFitting(c.hm, c.vm, c.scale);
        BellsScene* bells = start();
        ASSERT_NE(bells, nullptr);
        EXPECT_FLOAT_EQ(bells->getScale(), c.scale);
        EXPECT_FLOAT_EQ(backButton(bells)->getPositionX(), fileX - c.hm);
        // Where it is drawn, it still answers a tap.
        tap(backButton(bells));
        EXPECT_NE(expectSlideFromBottomTo<ChimesScene>(), nullptr);
    }
}

TEST_F(BellsTest, PressingAWobblingBellRestartsTheWobbleFromItsCurrentAngle) {
    BellsScene* bells = start();
    Sprite* bell = bells->getKeySprites()->at(1);
    Vec2 at = bellAt(bells, 1);
    tap(at);
    frames(10); // past the first tilt (0.125 s), swinging towards +15
    float angle = bell->getRotation();
    ASSERT_GT(angle, -15);
    ASSERT_LT(angle, 15);
    frames(1);
    // Confirms the bell is rising, so the fall checked below can only come from the second press.
    ASSERT_GT(bell->getRotation(), angle) << "the first wobble swings back up";
    angle = bell->getRotation();

    tap(at);
    frames(2); // an action's first tick starts its clock
    EXPECT_LT(bell->getRotation(), angle) << "a new wobble tilts towards -15 again from where it was";
    EXPECT_GT(bell->getRotation(), -15);
    // With the 2 frames above this makes 31: one to start the clock and 30 of 1/60 s, which is 0.5
    // s.
    frames(29); // 0.5 s after the second press
    EXPECT_FLOAT_EQ(bell->getRotation(), 0);
    EXPECT_EQ(bell->getNumberOfRunningActions(), 0u);
}

TEST_F(BellsTest, TwoFingersOnTwoBellsBothWobbleAndSoundAndTheHedgehogRestarts) {
    BellsScene* bells = start();
    ActionTimeline* hedgehog = bells->getTimeline();
    ASSERT_NE(hedgehog, nullptr);
    EXPECT_FALSE(hedgehog->isPlaying()) << "stands still until the first press";

    tap(bellAt(bells, 0));
    frames(20);
    // The timeline must be well past its start, or the frame 0 expected below would not prove a
    // rewind.
    ASSERT_GE(hedgehog->getCurrentFrame(), 15);

    TouchInput::instance().touchesBegan({{1, bellAt(bells, 2)}, {2, bellAt(bells, 5)}});
    EXPECT_TRUE(hedgehog->isPlaying());
    EXPECT_EQ(hedgehog->getCurrentFrame(), 0);
    EXPECT_FALSE(hedgehog->isLooping());
    TouchRecordList* held = bells->getActiveTouches();
    // Two records, not three: the finger of the earlier tap was lifted and its record removed. The
    // ASSERT also guards the at(1) below.
    ASSERT_EQ(held->size(), 2u);
    EXPECT_EQ(held->at(0)->keyIndex, 2);
    EXPECT_EQ(held->at(1)->keyIndex, 5);
    for (MTouch* t : *held)
        EXPECT_GT(t->soundId, 0) << "the bell's sound was found and played";
    frames(3);
    for (int k : {2, 5})
        EXPECT_LT(bells->getKeySprites()->at(size_t(k))->getRotation(), 0) << "bell " << k + 1 << " wobbles";
    // A bell between the two pressed ones stays still.
    EXPECT_EQ(bells->getKeySprites()->at(3)->getRotation(), 0);
}

TEST_F(BellsTest, EachBellSpawnsNotesOfItsColourAndNoneUsesColourFive) {
    BellsScene* bells = start();
    // Indexed by bell: the last one skips to colour 6, so bell 5 with variant 2 expects
    // "note62.png".
    const int colours[6] = {0, 1, 2, 3, 4, 6};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        for (int j = 0; j < 3; ++j) {
            std::string image = "note" + to_str(colours[k]) + to_str(j) + ".png";
            Texture2D* expected = TextureCache::instance().getTextureForKey(image);
            // Without this stop, a missing image and an emitter without a texture would compare
            // equal as two nulls.
            ASSERT_NE(expected, nullptr) << image;
            EXPECT_EQ(bells->getKeyEmitters()->at(size_t(k))->at(size_t(j))->getTexture(), expected) << image;
            for (int v = 0; v < 3; ++v)
                EXPECT_NE(bells->getKeyEmitters()->at(size_t(k))->at(size_t(j))->getTexture(),
                          TextureCache::instance().getTextureForKey("note5" + to_str(v) + ".png"));
        }
    }
    // The finger spawns them, one emitter at 25 per second.
    Vec2 at = bellAt(bells, 5);
    press(1, at);
    int emitting = 0;
    for (auto* e : *bells->getKeyEmitters()->at(5)) {
        // A rate of 0 marks an idle emitter. Which of the bell's three starts is left open; only
        // their number is checked.
        if (e->getEmissionRate() == 0) continue;
        ++emitting;
        EXPECT_FLOAT_EQ(e->getEmissionRate(), 25);
        // The emitter's position is in the layer's space and the touch in world space, so one is
        // converted before comparing.
        Vec2 spawn = bells->convertToWorldSpace(e->getPosition());
        EXPECT_NEAR(spawn.x, at.x, 1e-3);
        EXPECT_NEAR(spawn.y, at.y, 1e-3);
    }
    EXPECT_EQ(emitting, 1);
    lift(1, at);
}

TEST_F(BellsTest, ReenteringBuildsAFreshSceneWithNoHeldKeys) {
    BellsScene* bells = start();
    // Finger 7 is never lifted on this scene, so its record exists at the moment of leaving.
    press(7, bellAt(bells, 3)); // still held when leaving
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
    // The new scene never saw finger 7 go down, so the lift must pass without adding or needing a
    // record.
    lift(7, bellAt(again, 3)); // the old finger's lift finds no record
    frames(1);
    EXPECT_TRUE(again->getActiveTouches()->empty());
}
