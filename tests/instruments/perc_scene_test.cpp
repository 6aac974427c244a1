// The percussion on the real engine and content: each piece's own frame animation, its restart,
// pieces animating together, and a held piece landed on again (the monkey and its pupils are in
// instruments_test.cpp).
#include "InstrumentFixture.h"

#include "engine/events/TouchInput.h"
#include "instruments/PercScene.h"

using namespace eng;
using namespace toytest;

namespace {

class PercTest : public InstrumentTest<PercScene> {
protected:
    static SpriteFrame* frame(const char* name) {
        return SpriteFrameCache::instance().getSpriteFrameByName(name);
    }
};

} // namespace

TEST_F(PercTest, PieceOneShowsItsThreeFramesTwiceAndEndsOnItsRestingFrame) {
    PercScene* perc = start();
    Sprite* one = key(perc, 0);
    SpriteFrame* resting = one->getSpriteFrame();
    ASSERT_NE(resting, nullptr);
    const char* shown[] = {"perk_1.png", "perk_1a.png", "perk_1b.png",
                           "perk_1.png", "perk_1a.png", "perk_1b.png"};
    for (const char* name : shown)
        ASSERT_NE(frame(name), nullptr) << name;

    tap(keyAt(perc, 0));
    // An action's first tick starts its clock; each frame lasts 0.15 s (9 ticks). Look in the
    // middle of each.
    frames(5);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(one->getSpriteFrame(), frame(shown[i]));
        if (i < 5) frames(9);
    }
    frames(3); // 0.883 s in
    EXPECT_EQ(one->getSpriteFrame(), frame("perk_1b.png")) << "still running just before 0.9 s";
    frames(2); // 0.917 s in
    EXPECT_EQ(one->getSpriteFrame(), resting);
    EXPECT_EQ(one->getNumberOfRunningActions(), 0u);
}

TEST_F(PercTest, ASecondPressOnPieceFourRestartsItAndItStillEndsAtRest) {
    PercScene* perc = start();
    Sprite* four = key(perc, 3);
    SpriteFrame* resting = four->getSpriteFrame();
    tap(keyAt(perc, 3));
    frames(31); // 0.5 s in: the second of its three 0.35 s frames
    ASSERT_EQ(four->getSpriteFrame(), frame("perk_4a.png"));

    tap(keyAt(perc, 3));
    frames(2);
    EXPECT_EQ(four->getSpriteFrame(), frame("perk_4.png")) << "starts over at the first frame";
    frames(43); // 0.733 s after the second press
    EXPECT_EQ(four->getSpriteFrame(), frame("perk_4b.png"));
    frames(18); // 1.033 s
    EXPECT_EQ(four->getSpriteFrame(), frame("perk_4b.png"));
    frames(2); // 1.067 s
    EXPECT_EQ(four->getSpriteFrame(), resting) << "back at rest 1.05 s after the second press";
    EXPECT_EQ(four->getNumberOfRunningActions(), 0u);
}

TEST_F(PercTest, TwoFingersAnimateTwoPiecesAtOnce) {
    PercScene* perc = start();
    SpriteFrame* rest2 = key(perc, 1)->getSpriteFrame();
    SpriteFrame* rest5 = key(perc, 4)->getSpriteFrame();
    TouchInput::instance().touchesBegan({{1, keyAt(perc, 1)}, {2, keyAt(perc, 4)}});
    frames(14); // 0.217 s: the second frame of each
    // Piece 2 shows the "perk_3" frames.
    EXPECT_EQ(key(perc, 1)->getSpriteFrame(), frame("perk_3a.png"));
    EXPECT_EQ(key(perc, 4)->getSpriteFrame(), frame("perk_5a.png"));
    for (int k : {0, 2, 3})
        EXPECT_EQ(key(perc, k)->getNumberOfRunningActions(), 0u) << k;
    TouchInput::instance().touchesEnded({{1, keyAt(perc, 1)}, {2, keyAt(perc, 4)}});
    frames(45); // past 0.9 s
    EXPECT_EQ(key(perc, 1)->getSpriteFrame(), rest2);
    EXPECT_EQ(key(perc, 4)->getSpriteFrame(), rest5);
}

TEST_F(PercTest, AFingerLandingOnAHeldPieceAnimatesNothing) {
    PercScene* perc = start();
    Sprite* three = key(perc, 2);
    press(1, keyAt(perc, 2));
    frames(21); // 0.333 s: piece 3's second frame
    ASSERT_EQ(three->getSpriteFrame(), frame("perk_2a.png"));
    press(2, keyAt(perc, 2) + Vec2(3, 3));
    ASSERT_EQ(perc->getActiveTouches()->size(), 1u) << "the held piece is not pressed again";
    frames(2);
    EXPECT_EQ(three->getSpriteFrame(), frame("perk_2a.png")) << "no restart";
    lift(2, keyAt(perc, 2));
    lift(1, keyAt(perc, 2));
}
