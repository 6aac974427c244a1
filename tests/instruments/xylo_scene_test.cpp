// The xylophone on the real engine and content: which mallet strikes which bar, the strike's
// swing, and the bars lit while held (the pupils are in instruments_test.cpp).
#include "InstrumentFixture.h"

#include "engine/events/TouchInput.h"
#include "engine/scenefile/SceneReader.h"
#include "instruments/XyloScene.h"

using namespace eng;
using namespace toytest;

namespace {

class XyloTest : public InstrumentTest<XyloScene> {
protected:
    static float barX(XyloScene* xylo, int k) { return key(xylo, k)->getPositionX(); }
};

} // namespace

TEST_F(XyloTest, MalletsTakeNewBarsInTurnAndStrikeKnownBarsInPlace) {
    constexpr int kFile = -1; // the mallet is where the scene file puts it
    struct Case {
        const char* name;
        std::vector<std::vector<int>> events; // bars pressed together, per touch event
        int stick1Bar, stick2Bar;             // where each mallet ends up
        bool stick1Struck, stick2Struck;      // which mallets the last event struck
    };
    const Case cases[] = {
        {"first press on bar 3: stick 1 strikes in place", {{3}}, kFile, kFile, true, false},
        {"the next new bar still goes to stick 1", {{3}, {0}}, 0, kFile, true, false},
        {"bar 0 takes stick 1, bar 5 stick 2", {{0}, {5}}, 0, 5, false, true},
        {"bar 0 again is struck by stick 1 in place", {{0}, {5}, {0}}, 0, 5, true, false},
        {"a third new bar goes back to stick 1", {{0}, {5}, {2}}, 2, 5, true, false},
        {"bar 6 at start: stick 2 strikes in place", {{6}}, kFile, kFile, false, true},
        {"two new bars in one event go to the two sticks in order", {{1, 4}}, 1, 4, true, true},
        {"the same in the other order", {{4, 1}}, 4, 1, true, true},
    };
    Node* file = SceneReader::createNodeWithFile("XyloScene.csb");
    ASSERT_NE(file, nullptr);
    const Vec2 stick1File = file->findDescendant("stick1")->getPosition();
    const Vec2 stick2File = file->findDescendant("stick2")->getPosition();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        XyloScene* xylo = start();
        ASSERT_NE(xylo, nullptr);
        for (size_t e = 0; e < c.events.size(); ++e) {
            if (e > 0) frames(15); // the previous strike is over
            tapTogether(xylo, c.events[e]);
        }
        Node* s1 = xylo->getStick1();
        Node* s2 = xylo->getStick2();
        EXPECT_FLOAT_EQ(s1->getPositionX(),
                        c.stick1Bar == kFile ? stick1File.x : barX(xylo, c.stick1Bar) + 59);
        EXPECT_FLOAT_EQ(s2->getPositionX(),
                        c.stick2Bar == kFile ? stick2File.x : barX(xylo, c.stick2Bar) + 59);
        EXPECT_FLOAT_EQ(s1->getPositionY(), stick1File.y);
        EXPECT_FLOAT_EQ(s2->getPositionY(), stick2File.y);
        EXPECT_EQ(s1->getNumberOfRunningActions() > 0, c.stick1Struck);
        EXPECT_EQ(s2->getNumberOfRunningActions() > 0, c.stick2Struck);
        EXPECT_EQ(xylo->getLastStick1Key(), c.stick1Bar == kFile ? 3 : c.stick1Bar);
        EXPECT_EQ(xylo->getLastStick2Key(), c.stick2Bar == kFile ? 6 : c.stick2Bar);
    }
}

TEST_F(XyloTest, AStrikeSnapsTo15AndSwingsDownTo0AndBack) {
    XyloScene* xylo = start();
    Node* stick = xylo->getStick1();
    // 15 -> 0 in 0.025 s, then 0 -> 15 in 0.175 s; an action's first tick starts its clock.
    auto expectSwing = [&] {
        frames(2); // 1/60 s in: on the way down
        EXPECT_NEAR(stick->getRotation(), 15 * (1 - (1 / 60.0f) / 0.025f), 1e-3);
        frames(1); // 2/60 s in: back on the way up
        EXPECT_NEAR(stick->getRotation(), 15 * ((2 / 60.0f - 0.025f) / 0.175f), 1e-3);
    };
    tapTogether(xylo, {3});
    EXPECT_FLOAT_EQ(stick->getRotation(), 15);
    expectSwing();
    frames(3);
    ASSERT_LT(stick->getRotation(), 15) << "still swinging";

    // A strike in mid-swing snaps back to 15 and swings again from the start.
    tapTogether(xylo, {3});
    EXPECT_FLOAT_EQ(stick->getRotation(), 15);
    expectSwing();
    frames(11);
    EXPECT_FLOAT_EQ(stick->getRotation(), 15) << "rests at 15 after 0.2 s";
    EXPECT_EQ(stick->getNumberOfRunningActions(), 0u);
}

TEST_F(XyloTest, PressedBarsShowWhileHeldAndHideOnRelease) {
    XyloScene* xylo = start();
    KeySpriteList* bars = xylo->getKeySprites();
    for (Sprite* bar : *bars)
        EXPECT_FALSE(bar->isVisible());
    TouchInput::instance().touchesBegan({{1, keyAt(xylo, 2)}, {2, keyAt(xylo, 5)}});
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(bars->at(size_t(k))->isVisible(), k == 2 || k == 5) << k;
    lift(1, keyAt(xylo, 2));
    EXPECT_FALSE(bars->at(2)->isVisible());
    EXPECT_TRUE(bars->at(5)->isVisible());
    // Sliding to the next bar hides the old one; the next move lights the new one.
    slide(2, keyAt(xylo, 6));
    EXPECT_FALSE(bars->at(5)->isVisible());
    slide(2, keyAt(xylo, 6) + Vec2(1, 1));
    EXPECT_TRUE(bars->at(6)->isVisible());
    lift(2, keyAt(xylo, 6));
    for (Sprite* bar : *bars)
        EXPECT_FALSE(bar->isVisible());
}
