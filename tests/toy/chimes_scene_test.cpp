// The chimes on the real engine and content: the swing and its restart, chime 4's animation, the
// bell's light, and the way to the bells and back.
#include "ToyFixture.h"

#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "instruments/BellsScene.h"
#include "instruments/ChimesScene.h"

using namespace eng;
using namespace toytest;

namespace {

class ChimesTest : public ToyTest {
protected:
    ChimesScene* start() {
        run(ChimesScene::createScene());
        ChimesScene* chimes = screen<ChimesScene>();
        EXPECT_NE(chimes, nullptr);
        return chimes;
    }
    static Sprite* chime(ChimesScene* chimes, int k) { return chimes->getKeySprites()->at(size_t(k)); }
    static Vec2 chimeAt(ChimesScene* chimes, int k) { return tapPointOf(chime(chimes, k)); }
};

} // namespace

TEST_F(ChimesTest, APressDuringASwingStartsAFullSwingFromTheAngleReached) {
    ChimesScene* chimes = start();
    // The three chimes share one scene, so each pass has to bring its chime back to rest before
    // the next one starts.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        Sprite* c = chime(chimes, k);
        tap(chimeAt(chimes, k));
        frames(20); // past the first tilt (0.25 s), swinging towards +15
        // The angle is kept because the second swing is measured against it. It must lie strictly
        // inside the swing, or a restart from an end position could not be told from one that
        // carries on.
        float angle = c->getRotation();
        ASSERT_GT(angle, -15);
        ASSERT_LT(angle, 15);
        EXPECT_TRUE(c->isVisible()) << "the chimes stay shown";

        tap(chimeAt(chimes, k));
        frames(2); // an action's first tick starts its clock
        EXPECT_LT(c->getRotation(), angle) << "tilts towards -15 again from where it was";
        EXPECT_GT(c->getRotation(), -15);
        // With the 2 frames above this makes 58, and 58 / 60 is 0.967 s. The 4 frames after it
        // bring the total to 62, or 61 / 60 s on the action's clock, just past the end of the
        // swing.
        frames(56); // 0.967 s after the second press: settling from +15
        EXPECT_GT(c->getRotation(), 0);
        frames(4); // past 1 s
        EXPECT_FLOAT_EQ(c->getRotation(), 0);
        EXPECT_EQ(c->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ChimesTest, ChimeFourReplaysTheAnimationFromItsStartAndDoesNotSwing) {
    ChimesScene* chimes = start();
    ActionTimeline* timeline = chimes->getTimeline();
    ASSERT_NE(timeline, nullptr);
    EXPECT_FALSE(timeline->isPlaying()) << "at rest until the first press";
    Sprite* four = chime(chimes, 3);

    tap(chimeAt(chimes, 3));
    // No frame has been stepped since the tap, so the press itself must have started the timeline
    // at frame 0.
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_FALSE(timeline->isLooping());
    frames(12);
    // The timeline has to be well away from 0 here, or the restart checked below would pass
    // without anything having been restarted.
    ASSERT_GT(timeline->getCurrentFrame(), 5);

    tap(chimeAt(chimes, 3));
    EXPECT_EQ(timeline->getCurrentFrame(), 0) << "a press while it plays starts it over";
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(four->getNumberOfRunningActions(), 1u) << "only the timeline runs on chime 4: no swing";
    EXPECT_TRUE(four->isVisible());
    // The wait is taken from the file's own end frame, so it grows with the animation if the
    // content is made longer.
    frames(timeline->getEndFrame() + 5);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), timeline->getEndFrame()) << "stops on its last frame";
    for (int k : {0, 1, 2})
        EXPECT_EQ(chime(chimes, k)->getRotation(), 0);
}

TEST_F(ChimesTest, TheBellStaysLitUntilOneSecondAfterTheLastOfThreePresses) {
    ChimesScene* chimes = start();
    Sprite* bell = chime(chimes, 4);
    Node* idle = chimes->getIdleBell();
    ASSERT_FALSE(bell->isVisible()) << "the scene file shows the idle bell first";
    ASSERT_TRUE(idle->isVisible());

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The presses are half a second apart. A countdown left running from the first or second
        // press would end within the 60 frames waited after the loop and darken the bell too
        // early.
        if (i > 0) frames(30);
        EXPECT_EQ(bell->isVisible(), i > 0) << "lit throughout once pressed";
        press(1, chimeAt(chimes, 4)); // pressed through its own area, shown or hidden
        ASSERT_EQ(chimes->getActiveTouches()->size(), 1u);
        EXPECT_EQ(chimes->getActiveTouches()->at(0)->keyIndex, 4);
        EXPECT_GT(chimes->getActiveTouches()->at(0)->soundId, 0);
        lift(1, chimeAt(chimes, 4));
        EXPECT_TRUE(bell->isVisible());
        EXPECT_FALSE(idle->isVisible());
    }
    // One tick starts the clock, so 60 frames give 59 / 60 s and the bell is still lit; two more
    // give 61 / 60 s and it is dark.
    frames(60); // 0.983 s after the third press
    EXPECT_TRUE(bell->isVisible());
    frames(2);
    EXPECT_FALSE(bell->isVisible());
    EXPECT_TRUE(idle->isVisible());
}

TEST_F(ChimesTest, ForwardButtonMovesLeftByTheMarginAndSlidesTheBellsInFromTheTop) {
    Node* file = SceneReader::createNodeWithFile("ChimesScene.csb");
    ASSERT_NE(file, nullptr);
    // The unshifted position is copied as a number before the loop, because resetting the director
    // frees the tree it came from.
    float fileX = file->findDescendant("advanced")->getPositionX();
    const Fit fits[] = {kFit3x2, kFitWide};
    for (const Fit& fit : fits) {
        SCOPED_TRACE(fit.hm);
        Director::getInstance()->reset();
        // The fitting is set after the reset and before start(), so that the scene is built with
        // these margins.
        setFitting(fit.hm, fit.vm, fit.scale);
        ChimesScene* chimes = start();
        ASSERT_NE(chimes, nullptr);
        Node* forward = chimes->getRoot()->findDescendant("advanced");
        EXPECT_FLOAT_EQ(forward->getPositionX(), fileX - fit.hm);
        tap(forward);
        EXPECT_NE(expectSlideFromTopTo<BellsScene>(), nullptr);
    }
}

TEST_F(ChimesTest, ComingBackFromTheBellsBuildsAFreshScene) {
    ChimesScene* chimes = start();
    // A swing and the timeline are both under way when the screen is left, so any state carried
    // over would show up in the checks on the scene that comes back.
    tap(chimeAt(chimes, 1));
    tap(chimeAt(chimes, 3));
    frames(5);
    tap(chimes->getRoot()->findDescendant("advanced"));
    ASSERT_NE(expectSlideFromTopTo<BellsScene>(), nullptr);
    keyReleased(KeyCode::KEY_BACK);
    ChimesScene* again = expectSlideFromBottomTo<ChimesScene>();
    ASSERT_NE(again, nullptr);
    for (Sprite* c : *again->getKeySprites())
        EXPECT_EQ(c->getRotation(), 0);
    EXPECT_FALSE(again->getTimeline()->isPlaying());
    EXPECT_EQ(again->getTimeline()->getCurrentFrame(), 0);
    EXPECT_TRUE(again->getActiveTouches()->empty());
}
