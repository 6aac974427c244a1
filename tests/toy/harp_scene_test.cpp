// The harp on the real engine and content: every played string steps the rabbit one pose on and
// wraps after the last, fingers that play nothing step nothing, and the ways back to the strings.
#include "ToyFixture.h"

#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "instruments/HarpScene.h"
#include "instruments/StringsScene.h"

#include <map>

using namespace eng;
using namespace toytest;

namespace {

class HarpTest : public ToyTest {
protected:
    HarpScene* start() {
        run(HarpScene::createScene());
        HarpScene* harp = screen<HarpScene>();
        EXPECT_NE(harp, nullptr);
        return harp;
    }
    static Vec2 stringAt(HarpScene* harp, int k) { return tapPointOf(harp->getKeySprites()->at(size_t(k))); }
};

} // namespace

TEST_F(HarpTest, EveryPressStepsTheRabbitOnePoseAndThePressAtTheEndGoesBackToTheFirst) {
    HarpScene* harp = start();
    ActionTimeline* timeline = harp->getTimeline();
    ASSERT_NE(timeline, nullptr);
    const int end = timeline->getEndFrame();
    ASSERT_GT(end, 0);
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    EXPECT_FALSE(timeline->isPlaying()) << "paused on the first pose";
    frames(30);
    EXPECT_EQ(timeline->getCurrentFrame(), 0) << "it never moves by itself";

    // Two full rounds, so the wrap is met twice. With an end frame of 3, presses 1 to 4 would give
    // frames 1, 2, 3 and 0, and press 8 gives 0 again.
    for (int press = 1; press <= 2 * (end + 1); ++press) {
        SCOPED_TRACE(press);
        tap(stringAt(harp, press % 12));
        EXPECT_EQ(timeline->getCurrentFrame(), press % (end + 1));
        EXPECT_FALSE(timeline->isPlaying());
        // A few idle frames show that the press jumped to its pose and left no animation running.
        frames(3);
        EXPECT_EQ(timeline->getCurrentFrame(), press % (end + 1));
    }
}

TEST_F(HarpTest, ASweepAcrossFiveStringsPlaysFiveAndStepsFiveWhileExtraFingersAndLiftsStepNothing) {
    HarpScene* harp = start();
    ActionTimeline* timeline = harp->getTimeline();
    ASSERT_NE(timeline, nullptr);
    // Frame 0 is a pose too, so there is one more pose than the end frame's number.
    const int poses = timeline->getEndFrame() + 1;
    KeySpriteList* strings = harp->getKeySprites();

    press(1, stringAt(harp, 3));
    int steps = 1;
    for (int k = 4; k <= 7; ++k) {
        SCOPED_TRACE(k);
        slide(1, stringAt(harp, k));              // leaves the previous string
        slide(1, stringAt(harp, k) + Vec2(0, 2)); // sounds this one
        ++steps;
        // Still one record for finger 1: moving on must not leave the earlier string's touch
        // behind.
        ASSERT_EQ(harp->getActiveTouches()->size(), 1u);
        EXPECT_EQ(harp->getActiveTouches()->at(0)->keyIndex, k);
        EXPECT_GT(harp->getActiveTouches()->at(0)->soundId, 0);
        EXPECT_TRUE(strings->at(size_t(k))->isVisible()) << "lit while held";
        EXPECT_FALSE(strings->at(size_t(k - 1))->isVisible());
        EXPECT_EQ(timeline->getCurrentFrame(), steps % poses);
    }
    EXPECT_EQ(steps, 5);

    press(2, stringAt(harp, 7) + Vec2(0, -2)); // the string finger 1 holds
    EXPECT_EQ(harp->getActiveTouches()->size(), 1u) << "plays nothing";
    EXPECT_EQ(timeline->getCurrentFrame(), steps % poses) << "steps nothing";

    lift(2, stringAt(harp, 7));
    lift(1, stringAt(harp, 7));
    frames(5);
    EXPECT_EQ(timeline->getCurrentFrame(), steps % poses) << "lifting does not step back";
    EXPECT_FALSE(strings->at(7)->isVisible());
}

TEST_F(HarpTest, TheBackButtonAndTheBackKeyReturnToTheStrings) {
    const Fit fits[] = {kFit3x2, kFitWide};
    std::map<std::string, Vec2> filePositions; // read now: resetting the director frees the file's tree
    Node* file = SceneReader::createNodeWithFile("HarpScene.csb");
    ASSERT_NE(file, nullptr);
    for (const char* name : {"back", "rabbit", "oko1", "oko2"})
        filePositions[name] = file->findDescendant(name)->getPosition();
    for (const Fit& fit : fits) {
        for (bool byKey : {false, true}) {
            // Margin and way back share one number: a margin of 88 with the back key reads 1088.
            SCOPED_TRACE(fit.hm + (byKey ? 1000 : 0));
            Director::getInstance()->reset();
            setFitting(fit.hm, fit.vm, fit.scale);
            HarpScene* harp = start();
            ASSERT_NE(harp, nullptr);
            Node* root = harp->getRoot();
            // The margin pushes the button left and the rabbit with its eyes right, hence the
            // opposite signs.
            EXPECT_EQ(root->findDescendant("back")->getPosition(), filePositions["back"] - Vec2(fit.hm, 0));
            for (const char* name : {"rabbit", "oko1", "oko2"})
                EXPECT_EQ(root->findDescendant(name)->getPosition(), filePositions[name] + Vec2(fit.hm, 0))
                    << name;
            if (byKey)
                keyReleased(KeyCode::KEY_BACK);
            else
                tap(root->findDescendant("back"));
            EXPECT_NE(expectSlideFromBottomTo<StringsScene>(), nullptr);
        }
    }
}
