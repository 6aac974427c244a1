// The guitar's cat's pupils on the real engine and content (its poses, the sweep and the ways
// back are in instruments_test.cpp).
#include "InstrumentFixture.h"

#include "engine/scenefile/ActionTimeline.h"
#include "instruments/GuitarScene.h"

#include <cmath>

using namespace eng;
using namespace toytest;

namespace {

class GuitarTest : public InstrumentTest<GuitarScene> {
protected:
    static Vec2 stringAt(GuitarScene* guitar, int k) { return keyAt(guitar, k); }
};

} // namespace

TEST_F(GuitarTest, PupilsSitEightFromRestTowardsTheFingerAndALandingAloneLeavesThem) {
    GuitarScene* guitar = start();
    Node* left = guitar->getLeftEye();
    Node* right = guitar->getRightEye();
    const Vec2 leftRest = guitar->getLeftEyeRest(), rightRest = guitar->getRightEyeRest();
    ActionTimeline* timeline = guitar->getTimeline();

    tap(stringAt(guitar, 2));
    EXPECT_EQ(timeline->getCurrentFrame(), 1) << "a landing and a lift step the cat once";
    EXPECT_EQ(left->getPosition(), leftRest);
    EXPECT_EQ(right->getPosition(), rightRest);

    press(1, {900, 100});
    slide(1, guitar->getRoot()->convertToWorldSpace(rightRest)); // exactly over the right pupil's rest
    EXPECT_NEAR(right->getPositionX(), rightRest.x + 8, 1e-3) << "a zero vector points to the right";
    EXPECT_NEAR(right->getPositionY(), rightRest.y, 1e-3);
    EXPECT_NEAR(left->getPositionX(), leftRest.x + 8, 1e-3) << "the left pupil looks right, at the finger";

    Vec2 target = stringAt(guitar, 5);
    slide(1, target);
    Vec2 finger = guitar->convertToNodeSpace(target);
    expectPupilsLookAt(left, leftRest, right, rightRest, finger, 8);
    Vec2 kept = left->getPosition();
    lift(1, target);
    frames(kTransitionFrames + 1);
    ASSERT_EQ(screen<GuitarScene>(), guitar);
    EXPECT_EQ(left->getPosition(), kept) << "nothing brings the pupils back";
}
