// The drums on the real engine and content: the cat's pose, which drum sounds where two overlap,
// and the kit spread on wide screens (the pupils are in instruments_test.cpp).
#include "InstrumentFixture.h"

#include "engine/events/TouchInput.h"
#include "engine/scenefile/SceneReader.h"
#include "instruments/DrumsScene.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace eng;
using namespace toytest;

namespace {

using DrumsTest = InstrumentTest<DrumsScene>;

} // namespace

TEST_F(DrumsTest, DrumsOneToFourFlipTheCatAndDrumFiveLeavesIt) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> events; // drums hit together, per touch event
        bool secondPose;
    } cases[] = {
        {"drum 5 keeps the first pose", {{4}}, false},
        {"drum 1 shows the second pose", {{0}}, true},
        {"drum 5 after drum 3 keeps the second pose", {{2}, {4}}, true},
        {"two hits flip back", {{1}, {3}}, false},
        {"two fingers in one event flip twice", {{0, 2}}, false},
        {"three fingers in one event flip three times", {{0, 1, 3}}, true},
        {"drum 5 among two fingers counts for nothing", {{0, 4}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        DrumsScene* drums = start();
        ASSERT_NE(drums, nullptr);
        Node* cat1 = node(drums, "cat1");
        Node* cat2 = node(drums, "cat2");
        ASSERT_TRUE(cat1->isVisible());
        ASSERT_FALSE(cat2->isVisible());
        for (const auto& event : c.events)
            tapTogether(drums, event);
        EXPECT_EQ(drums->isSecondCatShown(), c.secondPose);
        EXPECT_EQ(cat1->isVisible(), !c.secondPose);
        EXPECT_EQ(cat2->isVisible(), c.secondPose);
        EXPECT_TRUE(drums->getActiveTouches()->empty());
        for (Sprite* lit : *drums->getKeySprites())
            EXPECT_FALSE(lit->isVisible()) << "every overlay is dark again after the lift";
    }
}

TEST_F(DrumsTest, DrumFiveSoundsAndLightsWhileHeld) {
    DrumsScene* drums = start();
    Vec2 at = keyAt(drums, 4);
    press(1, at);
    ASSERT_EQ(drums->getActiveTouches()->size(), 1u);
    EXPECT_EQ(drums->getActiveTouches()->at(0)->keyIndex, 4);
    EXPECT_GT(drums->getActiveTouches()->at(0)->soundId, 0);
    EXPECT_TRUE(drums->getKeySprites()->at(4)->isVisible());
    int emitting = 0;
    for (auto* e : *drums->getKeyEmitters()->at(4))
        emitting += e->getEmissionRate() > 0;
    EXPECT_EQ(emitting, 1);
    lift(1, at);
    EXPECT_FALSE(drums->getKeySprites()->at(4)->isVisible());
}

TEST_F(DrumsTest, WhereDrumOneOverlapsDrumTwoDrumOneSounds) {
    DrumsScene* drums = start();
    Sprite* one = drums->getKeySprites()->at(0);
    Sprite* two = drums->getKeySprites()->at(1);
    auto drawnRect = [](Sprite* s) {
        Size size = s->getContentSize();
        Vec2 a = s->convertToWorldSpace({0, 0});
        Vec2 b = s->convertToWorldSpace({size.width, size.height});
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    Rect r1 = drawnRect(one), r2 = drawnRect(two);
    float left = std::max(r1.minX(), r2.minX()), right = std::min(r1.maxX(), r2.maxX());
    float bottom = std::max(r1.minY(), r2.minY()), top = std::min(r1.maxY(), r2.maxY());
    ASSERT_LT(left, right) << "the kit has drums 1 and 2 overlapping";
    ASSERT_LT(bottom, top);
    Vec2 both((left + right) / 2, (bottom + top) / 2);
    press(1, both);
    ASSERT_EQ(drums->getActiveTouches()->size(), 1u);
    EXPECT_EQ(drums->getActiveTouches()->at(0)->keyIndex, 0);
    EXPECT_TRUE(one->isVisible());
    EXPECT_FALSE(two->isVisible());
    lift(1, both);
}

TEST_F(DrumsTest, WideScreensSpreadTheKitAndMoveTheCatAndEyesLeft) {
    struct Shift {
        const char* name;
        float byHalfMargins; // x moves by this times hm / 2
    } shifts[] = {{"drum1", 1},     {"bdrum1", 1},     {"drum2", -1}, {"bdrum2", -1}, {"drum3", 0},
                  {"bdrum3", 0},    {"drum4", 1},      {"bdrum4", 1}, {"drum5", -1},  {"bdrum5", -1},
                  {"left_eye", -1}, {"right_eye", -1}, {"cat1", -1},  {"cat2", -1}};
    std::map<std::string, Vec2> filePositions; // read now: resetting the director frees the file's tree
    Node* file = SceneReader::createNodeWithFile("DrumsScene.csb");
    ASSERT_NE(file, nullptr);
    for (const Shift& s : shifts)
        filePositions[s.name] = file->findDescendant(s.name)->getPosition();
    const Fit fits[] = {kFit3x2, kFit4x3, kFitWide};
    for (const Fit& fit : fits) {
        SCOPED_TRACE(fit.hm + fit.vm);
        Director::getInstance()->reset();
        setFitting(fit.hm, fit.vm, fit.scale);
        DrumsScene* drums = start();
        ASSERT_NE(drums, nullptr);
        for (const Shift& s : shifts) {
            SCOPED_TRACE(s.name);
            Vec2 was = filePositions[s.name];
            Vec2 now = node(drums, s.name)->getPosition();
            EXPECT_FLOAT_EQ(now.x, was.x + s.byHalfMargins * fit.hm / 2);
            EXPECT_FLOAT_EQ(now.y, was.y);
        }
        EXPECT_EQ(drums->getLeftEyeRest(), node(drums, "left_eye")->getPosition());
        EXPECT_EQ(drums->getRightEyeRest(), node(drums, "right_eye")->getPosition());
        // Each drum still answers where it is drawn.
        for (int k = 0; k < 5; ++k) {
            press(1, keyAt(drums, k));
            ASSERT_EQ(drums->getActiveTouches()->size(), 1u) << k;
            EXPECT_EQ(drums->getActiveTouches()->at(0)->keyIndex, k);
            lift(1, keyAt(drums, k));
        }
    }
}
