// The brass band on the real engine and content: the wobble and its restart, instrument 1's
// animation, and the forward button to the sax on every screen width.
#include "ToyFixture.h"

#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "instruments/BrassScene.h"
#include "instruments/SaxScene.h"

using namespace eng;
using namespace toytest;

namespace {

class BrassTest : public ToyTest {
protected:
    BrassScene* start() {
        run(BrassScene::createScene());
        BrassScene* brass = screen<BrassScene>();
        EXPECT_NE(brass, nullptr);
        return brass;
    }
    static Sprite* instrument(BrassScene* brass, int k) { return brass->getKeySprites()->at(size_t(k)); }
    static Vec2 instrumentAt(BrassScene* brass, int k) { return tapPointOf(instrument(brass, k)); }
};

} // namespace

TEST_F(BrassTest, APressDuringAWobbleStartsAFullWobbleAndItEndsUprightTwoSecondsLater) {
    BrassScene* brass = start();
    for (int k = 1; k < 5; ++k) {
        SCOPED_TRACE(k);
        Sprite* b = instrument(brass, k);
        tap(instrumentAt(brass, k));
        // At 60 frames a second, with one frame spent starting the clock, this is 39/60 = 0.65 s
        // into the wobble.
        frames(40); // past the first tilt (0.5 s), swinging towards +15
        float angle = b->getRotation();
        ASSERT_GT(angle, -15);
        ASSERT_LT(angle, 15);

        tap(instrumentAt(brass, k));
        frames(2); // an action's first tick starts its clock
        // A wobble left running would still be climbing towards +15, so a smaller angle proves
        // that the second press replaced it.
        EXPECT_LT(b->getRotation(), angle) << "tilts towards -15 again from where it was";
        EXPECT_GT(b->getRotation(), -15);
        EXPECT_TRUE(b->isVisible()) << "the instruments stay shown";
        frames(116); // 1.95 s after the second press: settling from +15
        EXPECT_GT(b->getRotation(), 0);
        frames(4); // past 2 s
        EXPECT_FLOAT_EQ(b->getRotation(), 0);
        // Zero actions also shows that the first wobble was stopped and not left running beside
        // the second.
        EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(BrassTest, InstrumentOneReplaysTheAnimationFromItsStartAndDoesNotWobble) {
    BrassScene* brass = start();
    ActionTimeline* timeline = brass->getTimeline();
    ASSERT_NE(timeline, nullptr);
    EXPECT_FALSE(timeline->isPlaying());
    tap(instrumentAt(brass, 0));
    frames(15);
    // The timeline must have left the start, or the check for frame 0 after the second press would
    // prove nothing.
    ASSERT_GT(timeline->getCurrentFrame(), 5);
    tap(instrumentAt(brass, 0));
    EXPECT_EQ(timeline->getCurrentFrame(), 0) << "a press while it plays starts it over";
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_FALSE(timeline->isLooping());
    EXPECT_EQ(instrument(brass, 0)->getNumberOfRunningActions(), 1u) << "only the timeline: no wobble";
    // The five extra frames run past the end, where a looping timeline would have started again.
    frames(timeline->getEndFrame() + 5);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), timeline->getEndFrame());
    EXPECT_FLOAT_EQ(instrument(brass, 0)->getRotation(), 0) << "ends upright";
}

TEST_F(BrassTest, TheForwardButtonMovesLeftByTheMarginAndSlidesTheSaxInFromTheTop) {
    Node* file = SceneReader::createNodeWithFile("BrassScene.csb");
    ASSERT_NE(file, nullptr);
    // Read from the scene file, so the expected place follows the content when the layout is
    // edited.
    const Vec2 filePosition = file->findDescendant("advanced")->getPosition();
    const Fit fits[] = {kFit3x2, kFit4x3, kFitWide};
    for (const Fit& fit : fits) {
        SCOPED_TRACE(fit.hm + fit.vm);
        // The loop builds the scene once per fit, so the Director is reset and the fitting set
        // before start().
        Director::getInstance()->reset();
        setFitting(fit.hm, fit.vm, fit.scale);
        BrassScene* brass = start();
        ASSERT_NE(brass, nullptr);
        Node* forward = brass->getRoot()->findDescendant("advanced");
        EXPECT_FLOAT_EQ(forward->getPositionX(), filePosition.x - fit.hm);
        EXPECT_FLOAT_EQ(forward->getPositionY(), filePosition.y);
        tap(forward);
        EXPECT_NE(expectSlideFromTopTo<SaxScene>(), nullptr);
    }
}
