// The piano on its real scene file: the laid-out overlays are where a child's finger plays them.
#include "InstrumentFixture.h"

#include "instruments/PianoScene.h"

using namespace toytest;

namespace {
using PianoSceneTest = InstrumentTest<PianoScene>;
} // namespace

TEST_F(PianoSceneTest, EveryKeySoundsWhereItIsDrawnAndOverlaysFollowTheLayoutTable) {
    for (const Fit& fit : {kFit3x2, kFitWide}) {
        setFitting(fit);
        PianoScene* piano = start();
        ASSERT_NE(piano, nullptr);
        KeySpriteList& keys = *piano->getKeySprites();
        ASSERT_EQ(keys.size(), 17u);
        int white = 0, slot = 0;
        for (int k = 0; k < 17; ++k) {
            eng::Sprite* key = keys.at(size_t(k));
            EXPECT_FALSE(key->isVisible()) << "hidden until pressed: key " << k + 1;
            bool black = PianoScene::isBlackKey(k);
            eng::Vec2 expected =
                black ? eng::Vec2(75 + 94.0f * float(slot), 265) : eng::Vec2(10 + 94.0f * float(white), 91);
            EXPECT_EQ(key->getPosition(), expected) << "key " << k + 1;
            // Where a child touches: the white key's lower part (below the black keys), the black key's
            // middle.
            eng::Vec2 local =
                black ? eng::Vec2(expected.x + 29, 265 + 60) : eng::Vec2(expected.x + 47, 91 + 40);
            eng::Vec2 at = piano->getRoot()->convertToWorldSpace(local);
            press(1, at);
            ASSERT_EQ(piano->getActiveTouches()->size(), 1u) << "key " << k + 1;
            EXPECT_EQ(piano->getActiveTouches()->at(0)->keyIndex, k) << "key " << k + 1;
            EXPECT_TRUE(key->isVisible());
            lift(1, at);
            if (black)
                slot += (k == 3 || k == 10) ? 2 : 1;
            else
                ++white;
        }
        eng::Director::getInstance()->reset();
    }
}

TEST_F(PianoSceneTest, ABlackKeyWinsWhereItOverlapsTheWhiteKeys) {
    PianoScene* piano = start();
    ASSERT_NE(piano, nullptr);
    eng::Sprite* black = piano->getKeySprites()->at(1); // key 2, between keys 1 and 3
    eng::Vec2 at = black->convertToWorldSpace({2, 2});  // its bottom-left corner lies over key 1
    press(1, at);
    ASSERT_EQ(piano->getActiveTouches()->size(), 1u);
    EXPECT_EQ(piano->getActiveTouches()->at(0)->keyIndex, 1);
}
