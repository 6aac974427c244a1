// The guitar on the real engine and content: every played string steps the cat one pose on and
// wraps after the last, a sweep over all strings, the cat's pupils, and the ways back.
#include "ToyFixture.h"

#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "instruments/GuitarScene.h"
#include "instruments/StringsScene.h"

#include <cmath>
#include <map>

using namespace eng;
using namespace toytest;

namespace {

class GuitarTest : public ToyTest {
protected:
    GuitarScene* start() {
        run(GuitarScene::createScene());
        GuitarScene* guitar = screen<GuitarScene>();
        EXPECT_NE(guitar, nullptr);
        return guitar;
    }
    static Vec2 stringAt(GuitarScene* guitar, int k) {
        return tapPointOf(guitar->getKeySprites()->at(size_t(k)));
    }
};

} // namespace

TEST_F(GuitarTest, EveryPressStepsTheCatOnePoseAndThePressAtTheEndGoesBackToTheFirst) {
    GuitarScene* guitar = start();
    ActionTimeline* timeline = guitar->getTimeline();
    ASSERT_NE(timeline, nullptr);
    const int end = timeline->getEndFrame();
    // With a single pose every expected frame below would be 0, and the test would pass without
    // the cat moving.
    ASSERT_GT(end, 0);
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    frames(30);
    EXPECT_EQ(timeline->getCurrentFrame(), 0) << "it never moves by itself";
    // Frames run from 0 to end, so there are end + 1 poses and the loop goes through them twice.
    // If end were 3, presses 1, 2 and 3 would show frames 1, 2 and 3, press 4 would show 0 and
    // press 8 would show 0 again.
    for (int press = 1; press <= 2 * (end + 1); ++press) {
        SCOPED_TRACE(press);
        // The remainder moves the taps across all six strings, so the step cannot depend on which
        // one is played.
        tap(stringAt(guitar, press % 6));
        EXPECT_EQ(timeline->getCurrentFrame(), press % (end + 1));
        EXPECT_FALSE(timeline->isPlaying());
        // The pose is read again after a few frames, because a timeline set playing by the press
        // would have moved on by then.
        frames(3);
        EXPECT_EQ(timeline->getCurrentFrame(), press % (end + 1));
    }
}

TEST_F(GuitarTest, ASweepOverAllSixStringsStepsSixAndASecondFingerOrALiftStepsNothing) {
    GuitarScene* guitar = start();
    ActionTimeline* timeline = guitar->getTimeline();
    ASSERT_NE(timeline, nullptr);
    const int poses = timeline->getEndFrame() + 1;
    KeySpriteList* strings = guitar->getKeySprites();

    press(1, stringAt(guitar, 0));
    // The landing on the first string has already stepped the cat once.
    int steps = 1;
    for (int k = 1; k < 6; ++k) {
        SCOPED_TRACE(k);
        // Changing strings takes two moves, as the first one just releases the old string. With a
        // single move per string the new one would not be sounding yet when it is checked.
        slide(1, stringAt(guitar, k));              // leaves the previous string
        slide(1, stringAt(guitar, k) + Vec2(3, 0)); // sounds this one
        ++steps;
        ASSERT_EQ(guitar->getActiveTouches()->size(), 1u);
        EXPECT_EQ(guitar->getActiveTouches()->at(0)->keyIndex, k);
        EXPECT_GT(guitar->getActiveTouches()->at(0)->soundId, 0);
        EXPECT_TRUE(strings->at(size_t(k))->isVisible()) << "lit while held";
        // The remainder keeps the expected pose right even if the content has fewer poses than the
        // six strings played.
        EXPECT_EQ(timeline->getCurrentFrame(), steps % poses);
    }
    EXPECT_EQ(steps, 6);

    // The first finger still holds the last string, so this landing adds no active touch and does
    // not step the cat.
    press(2, stringAt(guitar, 5) + Vec2(-3, 0));
    EXPECT_EQ(guitar->getActiveTouches()->size(), 1u) << "a held string is not played again";
    EXPECT_EQ(timeline->getCurrentFrame(), steps % poses);
    lift(2, stringAt(guitar, 5));
    lift(1, stringAt(guitar, 5));
    frames(5);
    EXPECT_EQ(timeline->getCurrentFrame(), steps % poses) << "lifting does not step back";
}

TEST_F(GuitarTest, PupilsSitEightFromRestTowardsTheFingerAndALandingAloneLeavesThem) {
    GuitarScene* guitar = start();
    Node* left = guitar->getLeftEye();
    Node* right = guitar->getRightEye();
    const Vec2 leftRest = guitar->getLeftEyeRest(), rightRest = guitar->getRightEyeRest();
    ActionTimeline* timeline = guitar->getTimeline();

    // Landing steps the cat but leaves the pupils alone, so the two reactions are checked apart
    // before any slide.
    tap(stringAt(guitar, 2));
    EXPECT_EQ(timeline->getCurrentFrame(), 1) << "a landing and a lift step the cat once";
    EXPECT_EQ(left->getPosition(), leftRest);
    EXPECT_EQ(right->getPosition(), rightRest);

    press(1, {900, 100});
    slide(1, guitar->getRoot()->convertToWorldSpace(rightRest)); // exactly over the right pupil's rest
    EXPECT_NEAR(right->getPositionX(), rightRest.x + 8, 1e-3) << "a zero vector points to the right";
    EXPECT_NEAR(right->getPositionY(), rightRest.y, 1e-3);
    // The left pupil gains the full 8 in x because the two rests are level. A difference in height
    // would divide the 8 between x and y and fail this check.
    EXPECT_NEAR(left->getPositionX(), leftRest.x + 8, 1e-3) << "the left pupil looks right, at the finger";

    Vec2 target = stringAt(guitar, 5);
    slide(1, target);
    Vec2 finger = guitar->convertToNodeSpace(target);
    expectPupilsLookAt(left, leftRest, right, rightRest, finger, 8);
    Vec2 kept = left->getPosition();
    lift(1, target);
    frames(kTransitionFrames + 1);
    // Comparing the pointer shows that no transition replaced the scene, so the left eye read
    // below is still alive.
    ASSERT_EQ(screen<GuitarScene>(), guitar);
    EXPECT_EQ(left->getPosition(), kept) << "nothing brings the pupils back";
}

TEST_F(GuitarTest, TheBackButtonAndTheBackKeyReturnToTheStrings) {
    const Fit fits[] = {kFit3x2, kFitWide};
    std::map<std::string, Vec2> filePositions; // read now: resetting the director frees the file's tree
    Node* file = SceneReader::createNodeWithFile("GuitarScene.csb");
    ASSERT_NE(file, nullptr);
    for (const char* name : {"back", "cat", "left_eye", "right_eye"})
        filePositions[name] = file->findDescendant(name)->getPosition();
    for (const Fit& fit : fits) {
        for (bool byKey : {false, true}) {
            // Adding 1000 for the back key gives the four combinations of fitting and way back
            // different numbers in a failure message.
            SCOPED_TRACE(fit.hm + (byKey ? 1000 : 0));
            Director::getInstance()->reset();
            setFitting(fit.hm, fit.vm, fit.scale);
            GuitarScene* guitar = start();
            ASSERT_NE(guitar, nullptr);
            Node* root = guitar->getRoot();
            // The button moves left by the whole margin, while the cat and its eyes move right by
            // the same amount. With a margin of 88 they end up 176 further apart than in the file.
            EXPECT_EQ(root->findDescendant("back")->getPosition(), filePositions["back"] - Vec2(fit.hm, 0));
            for (const char* name : {"cat", "left_eye", "right_eye"})
                EXPECT_EQ(root->findDescendant(name)->getPosition(), filePositions[name] + Vec2(fit.hm, 0))
                    << name;
            // The rest has to include the shift, or the first slide would draw the pupil away from
            // the moved cat.
            EXPECT_EQ(guitar->getLeftEyeRest(), filePositions["left_eye"] + Vec2(fit.hm, 0));
            if (byKey)
                keyReleased(KeyCode::KEY_BACK);
            else
                tap(root->findDescendant("back"));
            EXPECT_NE(expectSlideFromBottomTo<StringsScene>(), nullptr);
        }
    }
}
