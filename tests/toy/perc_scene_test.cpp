// The percussion on the real engine and content: each piece's own frame animation, its restart,
// pieces animating together, a held piece landed on again, and the monkey's pupils.
#include "ToyFixture.h"

#include "engine/events/TouchInput.h"
#include "engine/scenefile/SceneReader.h"
#include "instruments/PercScene.h"

#include <cmath>
#include <map>

using namespace eng;
using namespace toytest;

namespace {

class PercTest : public ToyTest {
protected:
    PercScene* start() {
        run(PercScene::createScene());
        PercScene* perc = screen<PercScene>();
        EXPECT_NE(perc, nullptr);
        return perc;
    }
    static Sprite* piece(PercScene* perc, int k) { return perc->getKeySprites()->at(size_t(k)); }
    static Vec2 pieceAt(PercScene* perc, int k) { return centreOf(piece(perc, k)); }
    static SpriteFrame* frame(const char* name) {
        return SpriteFrameCache::instance().getSpriteFrameByName(name);
    }
};

} // namespace

TEST_F(PercTest, PieceOneShowsItsThreeFramesTwiceAndEndsOnItsRestingFrame) {
    PercScene* perc = start();
    Sprite* one = piece(perc, 0);
    SpriteFrame* resting = one->getSpriteFrame();
    ASSERT_NE(resting, nullptr);
    const char* shown[] = {"perk_1.png", "perk_1a.png", "perk_1b.png",
                           "perk_1.png", "perk_1a.png", "perk_1b.png"};
    for (const char* name : shown)
        ASSERT_NE(frame(name), nullptr) << name;

    tap(pieceAt(perc, 0));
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
    Sprite* four = piece(perc, 3);
    SpriteFrame* resting = four->getSpriteFrame();
    tap(pieceAt(perc, 3));
    frames(31); // 0.5 s in: the second of its three 0.35 s frames
    ASSERT_EQ(four->getSpriteFrame(), frame("perk_4a.png"));

    tap(pieceAt(perc, 3));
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
    SpriteFrame* rest2 = piece(perc, 1)->getSpriteFrame();
    SpriteFrame* rest5 = piece(perc, 4)->getSpriteFrame();
    TouchInput::instance().touchesBegan({{1, pieceAt(perc, 1)}, {2, pieceAt(perc, 4)}});
    frames(14); // 0.217 s: the second frame of each
    // Piece 2 shows the "perk_3" frames.
    EXPECT_EQ(piece(perc, 1)->getSpriteFrame(), frame("perk_3a.png"));
    EXPECT_EQ(piece(perc, 4)->getSpriteFrame(), frame("perk_5a.png"));
    for (int k : {0, 2, 3})
        EXPECT_EQ(piece(perc, k)->getNumberOfRunningActions(), 0u) << k;
    TouchInput::instance().touchesEnded({{1, pieceAt(perc, 1)}, {2, pieceAt(perc, 4)}});
    frames(45); // past 0.9 s
    EXPECT_EQ(piece(perc, 1)->getSpriteFrame(), rest2);
    EXPECT_EQ(piece(perc, 4)->getSpriteFrame(), rest5);
}

TEST_F(PercTest, AFingerLandingOnAHeldPieceAnimatesNothing) {
    PercScene* perc = start();
    Sprite* three = piece(perc, 2);
    press(1, pieceAt(perc, 2));
    frames(21); // 0.333 s: piece 3's second frame
    ASSERT_EQ(three->getSpriteFrame(), frame("perk_2a.png"));
    press(2, pieceAt(perc, 2) + Vec2(3, 3));
    ASSERT_EQ(perc->getActiveTouches()->size(), 1u) << "the held piece is not pressed again";
    frames(2);
    EXPECT_EQ(three->getSpriteFrame(), frame("perk_2a.png")) << "no restart";
    lift(2, pieceAt(perc, 2));
    lift(1, pieceAt(perc, 2));
}

TEST_F(PercTest, TheMonkeyMovesWithTheMarginsAndItsPupilsSitTwelveFromRest) {
    std::map<std::string, Vec2> filePositions; // read now: resetting the director frees the file's tree
    Node* file = SceneReader::createNodeWithFile("PercScene.csb");
    ASSERT_NE(file, nullptr);
    for (const char* name : {"monkey", "left_eye", "right_eye"})
        filePositions[name] = file->findDescendant(name)->getPosition();
    const Fit fits[] = {kFit3x2, kFitWide, kFit5x4};
    for (const Fit& fit : fits) {
        SCOPED_TRACE(fit.hm + fit.vm);
        Director::getInstance()->reset();
        setFitting(fit.hm, fit.vm, fit.scale);
        PercScene* perc = start();
        ASSERT_NE(perc, nullptr);
        for (const char* name : {"monkey", "left_eye", "right_eye"})
            EXPECT_EQ(perc->getRoot()->findDescendant(name)->getPosition(),
                      filePositions[name] + Vec2(-fit.hm, fit.vm))
                << name;
        Node* left = perc->getLeftEye();
        Node* right = perc->getRightEye();
        const Vec2 leftRest = perc->getLeftEyeRest(), rightRest = perc->getRightEyeRest();
        EXPECT_EQ(leftRest, left->getPosition());

        press(1, {300, 60}); // off the pieces and below the menu
        if (fit.scale == 1) {
            // Only an unscaled screen brings the finger exactly onto the rest point.
            slide(1, perc->getRoot()->convertToWorldSpace(leftRest));
            EXPECT_NEAR(left->getPositionX(), leftRest.x + 12, 1e-3) << "a zero vector points to the right";
            EXPECT_NEAR(left->getPositionY(), leftRest.y, 1e-3);
        }
        Vec2 target = pieceAt(perc, 4);
        slide(1, target);
        Vec2 finger = perc->convertToNodeSpace(target);
        expectPupilsLookAt(left, leftRest, right, rightRest, finger, 12);
        lift(1, target);
        frames(kTransitionFrames + 1);
        EXPECT_EQ(screen<PercScene>(), perc) << "the finger stayed off the menu";
    }
}
