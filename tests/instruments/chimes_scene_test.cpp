// The chimes on the real engine and content: the bell's light, and the way to the bells and back
// (the swing, chime 4's animation and the forward button are in instruments_test.cpp).
#include "InstrumentFixture.h"

#include "instruments/BellsScene.h"
#include "instruments/ChimesScene.h"

using namespace eng;
using namespace toytest;

namespace {

using ChimesTest = InstrumentTest<ChimesScene>;

} // namespace

TEST_F(ChimesTest, TheBellStaysLitUntilOneSecondAfterTheLastOfThreePresses) {
    ChimesScene* chimes = start();
    Sprite* bell = key(chimes, 4);
    Node* idle = chimes->getIdleBell();
    ASSERT_FALSE(bell->isVisible()) << "the scene file shows the idle bell first";
    ASSERT_TRUE(idle->isVisible());

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) frames(30);
        EXPECT_EQ(bell->isVisible(), i > 0) << "lit throughout once pressed";
        press(1, keyAt(chimes, 4)); // pressed through its own area, shown or hidden
        ASSERT_EQ(chimes->getActiveTouches()->size(), 1u);
        EXPECT_EQ(chimes->getActiveTouches()->at(0)->keyIndex, 4);
        EXPECT_GT(chimes->getActiveTouches()->at(0)->soundId, 0);
        lift(1, keyAt(chimes, 4));
        EXPECT_TRUE(bell->isVisible());
        EXPECT_FALSE(idle->isVisible());
    }
    frames(60); // 0.983 s after the third press
    EXPECT_TRUE(bell->isVisible());
    frames(2);
    EXPECT_FALSE(bell->isVisible());
    EXPECT_TRUE(idle->isVisible());
}

TEST_F(ChimesTest, ComingBackFromTheBellsBuildsAFreshScene) {
    ChimesScene* chimes = start();
    tap(keyAt(chimes, 1));
    tap(keyAt(chimes, 3));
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
