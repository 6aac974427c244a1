// What several instrument screens do alike, one table row per screen: a press during a wobble
// restarts it, a key with an animation replays it instead of wobbling, the forward and back
// buttons keep their place on every width and bring in the next screen, the guitar's and the harp's
// strings step the animal's poses, and pupils follow the finger (drums, guitar, percussion,
// xylophone). What only one screen does is in its own file.
#include "InstrumentFixture.h"

#include "engine/scenefile/SceneReader.h"
#include "instruments/BellsScene.h"
#include "instruments/BrassScene.h"
#include "instruments/ChimesScene.h"
#include "instruments/DrumsScene.h"
#include "instruments/GuitarScene.h"
#include "instruments/HarpScene.h"
#include "instruments/PercScene.h"
#include "instruments/SaxScene.h"
#include "instruments/StringsScene.h"
#include "instruments/XyloScene.h"

#include <map>
#include <ostream>

using namespace eng;
using namespace toytest;

namespace {

using toytest::PrintTo; // found by the rows' own namespace

// Frame counts are ticks after a press; an action's first tick starts its clock.
struct WobbleCase {
    Instrument screen;
    std::vector<int> keys;
    int firstFrames;  // into the first wobble: past its first tilt, swinging towards +15
    int settleFrames; // after the second press and its first two ticks: still settling from +15
    int endFrames;    // then: just past the wobble's length, upright
};

class WobbleTest : public ToyTest, public ::testing::WithParamInterface<WobbleCase> {};

TEST_P(WobbleTest, APressDuringAWobbleStartsAFullOneFromTheAngleReachedAndItEndsUpright) {
    const WobbleCase& c = GetParam();
    InstrumentScene* s = c.screen.start();
    ASSERT_NE(s, nullptr);
    for (int k : c.keys) {
        SCOPED_TRACE(k);
        Sprite* key = keyOf(s, k);
        tap(keyAt(s, k));
        frames(c.firstFrames);
        float angle = key->getRotation();
        ASSERT_GT(angle, -15);
        ASSERT_LT(angle, 15);
        frames(1);
        ASSERT_GT(key->getRotation(), angle) << "the first wobble swings back up";
        angle = key->getRotation();
        EXPECT_TRUE(key->isVisible()) << "the instruments stay shown";

        tap(keyAt(s, k));
        frames(2);
        EXPECT_LT(key->getRotation(), angle) << "tilts towards -15 again from where it was";
        EXPECT_GT(key->getRotation(), -15);
        EXPECT_TRUE(key->isVisible());
        frames(c.settleFrames);
        EXPECT_GT(key->getRotation(), 0) << "still settling just before the end";
        frames(c.endFrames);
        EXPECT_FLOAT_EQ(key->getRotation(), 0);
        EXPECT_EQ(key->getNumberOfRunningActions(), 0u);
    }
}

// Brass and strings wobble for 2 s, the chimes swing for 1 s, a bell for 0.5 s.
INSTANTIATE_TEST_SUITE_P(
    Instruments, WobbleTest,
    ::testing::Values(WobbleCase{instrument<BrassScene>("Brass"), {1, 2, 3, 4}, 40, 116, 4},
                      WobbleCase{instrument<ChimesScene>("Chimes"), {0, 1, 2}, 20, 56, 4},
                      WobbleCase{instrument<StringsScene>("Strings"), {0, 1, 3, 4}, 40, 116, 4},
                      WobbleCase{instrument<BellsScene>("Bells"), {1}, 10, 26, 3}),
    byScreen);

struct AnimatedKeyCase {
    Instrument screen;
    int key;     // the one whose press plays the screen's animation
    int presses; // each one while the last still plays
    int framesBetween;
};

class AnimatedKeyTest : public ToyTest, public ::testing::WithParamInterface<AnimatedKeyCase> {};

TEST_P(AnimatedKeyTest, EveryPressReplaysTheAnimationFromItsStartAndTheKeyNeverWobbles) {
    const AnimatedKeyCase& c = GetParam();
    InstrumentScene* s = c.screen.start();
    ASSERT_NE(s, nullptr);
    ActionTimeline* timeline = c.screen.timeline(s);
    ASSERT_NE(timeline, nullptr);
    EXPECT_FALSE(timeline->isPlaying()) << "at rest until the first press";
    Sprite* key = keyOf(s, c.key);
    for (int i = 0; i < c.presses; ++i) {
        SCOPED_TRACE(i);
        tap(keyAt(s, c.key));
        EXPECT_EQ(timeline->getCurrentFrame(), 0) << "a press while it plays starts it over";
        EXPECT_TRUE(timeline->isPlaying());
        EXPECT_FALSE(timeline->isLooping());
        EXPECT_EQ(key->getNumberOfRunningActions(), 1u) << "only the timeline: no wobble";
        EXPECT_TRUE(key->isVisible());
        frames(c.framesBetween);
        ASSERT_GT(timeline->getCurrentFrame(), 5);
    }
    frames(timeline->getEndFrame() + 5 - c.framesBetween);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), timeline->getEndFrame()) << "stops on its last frame";
    for (Sprite* k : *s->getKeySprites())
        EXPECT_FLOAT_EQ(k->getRotation(), 0) << "ends upright, and no other key moved";
}

// Brass instrument 1, chime 4, the harp of the strings.
INSTANTIATE_TEST_SUITE_P(Instruments, AnimatedKeyTest,
                         ::testing::Values(AnimatedKeyCase{instrument<BrassScene>("Brass"), 0, 2, 15},
                                           AnimatedKeyCase{instrument<ChimesScene>("Chimes"), 3, 2, 12},
                                           AnimatedKeyCase{instrument<StringsScene>("Strings"), 2, 3, 12}),
                         byScreen);

// A forward button (top right of a main screen) or a back button (top left of a sub-instrument),
// and the back key where a screen has one.
struct WayOnCase {
    std::string name;
    Instrument screen;
    std::string button;
    std::vector<Fit> fits;
    std::vector<bool> byKey;                  // false: the button is tapped; true: the back key
    std::function<bool()> arrives;            // the next screen slides in as it should
    std::vector<std::string> movedRight = {}; // characters kept at the screen's left edge
    bool eyes = false;                        // whose pupils rest where the file puts them, moved
};
void PrintTo(const WayOnCase& c, std::ostream* os) {
    *os << c.name;
}

class WayOnTest : public ToyTest, public ::testing::WithParamInterface<WayOnCase> {};

TEST_P(WayOnTest, TheButtonMovesInByTheMarginAndTheNextScreenSlidesIn) {
    const WayOnCase& c = GetParam();
    // Read now: resetting the director frees the file's tree.
    std::map<std::string, Vec2> filePositions;
    Node* file = SceneReader::createNodeWithFile(c.screen.file);
    ASSERT_NE(file, nullptr);
    filePositions[c.button] = file->findDescendant(c.button)->getPosition();
    for (const std::string& name : c.movedRight)
        filePositions[name] = file->findDescendant(name)->getPosition();
    for (const Fit& fit : c.fits) {
        for (bool byKey : c.byKey) {
            SCOPED_TRACE(fit.hm + fit.vm + (byKey ? 1000 : 0));
            Director::getInstance()->reset();
            setFitting(fit);
            InstrumentScene* s = c.screen.start();
            ASSERT_NE(s, nullptr);
            EXPECT_FLOAT_EQ(s->getScale(), fit.scale);
            Node* button = nodeOf(s, c.button);
            EXPECT_EQ(button->getPosition(), filePositions[c.button] - Vec2(fit.hm, 0));
            for (const std::string& name : c.movedRight)
                EXPECT_EQ(nodeOf(s, name)->getPosition(), filePositions[name] + Vec2(fit.hm, 0)) << name;
            if (c.eyes) {
                EXPECT_EQ(s->getLeftEyeRest(), filePositions["left_eye"] + Vec2(fit.hm, 0));
                EXPECT_EQ(s->getRightEyeRest(), filePositions["right_eye"] + Vec2(fit.hm, 0));
            }
            if (byKey)
                keyReleased(KeyCode::KEY_BACK);
            else
                tap(button); // where it is drawn, it still answers a tap
            EXPECT_TRUE(c.arrives());
        }
    }
}

const Instrument kChimes = instrument<ChimesScene>("Chimes"), kStrings = instrument<StringsScene>("Strings");
// One row per line.
// clang-format off
const WayOnCase kWaysOn[] = {
    {"BrassToSax", instrument<BrassScene>("Brass"), "advanced", {kFit3x2, kFit4x3, kFitWide}, {false},
     instrument<SaxScene>("Sax").slidesInFromTop},
    {"ChimesToBells", kChimes, "advanced", {kFit3x2, kFitWide}, {false},
     instrument<BellsScene>("Bells").slidesInFromTop},
    {"BellsBackButton", instrument<BellsScene>("Bells"), "back", {kFit3x2, kFitWide, kFit4x3}, {false},
     kChimes.slidesInFromBottom},
    {"BellsBackKey", instrument<BellsScene>("Bells"), "back", {kFit3x2}, {true}, kChimes.slidesInFromBottom},
    {"GuitarBack", instrument<GuitarScene>("Guitar"), "back", {kFit3x2, kFitWide}, {false, true},
     kStrings.slidesInFromBottom, {"cat", "left_eye", "right_eye"}, true},
    {"HarpBack", instrument<HarpScene>("Harp"), "back", {kFit3x2, kFitWide}, {false, true},
     kStrings.slidesInFromBottom, {"rabbit", "oko1", "oko2"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Instruments, WayOnTest, ::testing::ValuesIn(kWaysOn),
                         [](const auto& info) { return info.param.name; });

// The guitar's cat and the harp's rabbit: one pose per string played, whatever the string.
struct PosesCase {
    Instrument screen;
    int strings;
    int sweepFirst, sweepLast; // a finger lands on the first and slides over the rest
    Vec2 nudge;                // a move within a string, across it
};

class PosesTest : public ToyTest, public ::testing::WithParamInterface<PosesCase> {};

TEST_P(PosesTest, EveryPressStepsOnePoseAndThePressAtTheEndGoesBackToTheFirst) {
    const PosesCase& c = GetParam();
    InstrumentScene* s = c.screen.start();
    ASSERT_NE(s, nullptr);
    ActionTimeline* timeline = c.screen.timeline(s);
    ASSERT_NE(timeline, nullptr);
    const int end = timeline->getEndFrame();
    ASSERT_GT(end, 0);
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    EXPECT_FALSE(timeline->isPlaying()) << "paused on the first pose";
    frames(30);
    EXPECT_EQ(timeline->getCurrentFrame(), 0) << "it never moves by itself";
    for (int press = 1; press <= 2 * (end + 1); ++press) {
        SCOPED_TRACE(press);
        tap(keyAt(s, press % c.strings));
        EXPECT_EQ(timeline->getCurrentFrame(), press % (end + 1));
        EXPECT_FALSE(timeline->isPlaying());
        frames(3);
        EXPECT_EQ(timeline->getCurrentFrame(), press % (end + 1));
    }
}

TEST_P(PosesTest, ASweepStepsOncePerStringAndASecondFingerOrALiftStepsNothing) {
    const PosesCase& c = GetParam();
    InstrumentScene* s = c.screen.start();
    ASSERT_NE(s, nullptr);
    ActionTimeline* timeline = c.screen.timeline(s);
    ASSERT_NE(timeline, nullptr);
    const int poses = timeline->getEndFrame() + 1;
    KeySpriteList* strings = s->getKeySprites();

    press(1, keyAt(s, c.sweepFirst));
    int steps = 1;
    for (int k = c.sweepFirst + 1; k <= c.sweepLast; ++k) {
        SCOPED_TRACE(k);
        slide(1, keyAt(s, k));           // leaves the previous string
        slide(1, keyAt(s, k) + c.nudge); // sounds this one
        ++steps;
        ASSERT_EQ(s->getActiveTouches()->size(), 1u);
        EXPECT_EQ(s->getActiveTouches()->at(0)->keyIndex, k);
        EXPECT_GT(s->getActiveTouches()->at(0)->soundId, 0);
        EXPECT_TRUE(strings->at(size_t(k))->isVisible()) << "lit while held";
        EXPECT_FALSE(strings->at(size_t(k - 1))->isVisible());
        EXPECT_EQ(timeline->getCurrentFrame(), steps % poses);
    }
    EXPECT_EQ(steps, c.sweepLast - c.sweepFirst + 1);

    press(2, keyAt(s, c.sweepLast) - c.nudge); // the string finger 1 holds
    EXPECT_EQ(s->getActiveTouches()->size(), 1u) << "a held string is not played again";
    EXPECT_EQ(timeline->getCurrentFrame(), steps % poses) << "steps nothing";
    lift(2, keyAt(s, c.sweepLast));
    lift(1, keyAt(s, c.sweepLast));
    frames(5);
    EXPECT_EQ(timeline->getCurrentFrame(), steps % poses) << "lifting does not step back";
    EXPECT_FALSE(strings->at(size_t(c.sweepLast))->isVisible());
}

// All six strings of the guitar; five of the harp's twelve, from the fourth.
INSTANTIATE_TEST_SUITE_P(Instruments, PosesTest,
                         ::testing::Values(PosesCase{instrument<GuitarScene>("Guitar"), 6, 0, 5, {3, 0}},
                                           PosesCase{instrument<HarpScene>("Harp"), 12, 3, 7, {0, 2}}),
                         byScreen);

// Pupils that follow a finger as it moves, on every width given, and stay where they looked.
struct PupilsCase {
    Instrument screen;
    float radius;
    std::vector<Fit> fits;
    std::vector<std::string> keptToTopLeft; // nodes that move by the margins: left by hm, up by vm
    int tappedKey;
    bool tapSteps; // a landing and a lift there also step the animal's pose once
    Vec2 from;     // where the finger lands: off the keys and below the menu
    bool ontoLeft; // on an unscaled screen it then moves exactly onto this pupil's rest, else the right one's
    std::vector<Vec2> points; // where it moves next, off the keys
    std::vector<int> keys;    // and then over these keys
};

class PupilsTest : public ToyTest, public ::testing::WithParamInterface<PupilsCase> {};

TEST_P(PupilsTest, PupilsSitTheirRadiusFromRestTowardsTheFingerAndStayWhenItLifts) {
    const PupilsCase& c = GetParam();
    // Read now: resetting the director frees the file's tree.
    std::map<std::string, Vec2> filePositions;
    Node* file = SceneReader::createNodeWithFile(c.screen.file);
    ASSERT_NE(file, nullptr);
    for (const std::string& name : c.keptToTopLeft)
        filePositions[name] = file->findDescendant(name)->getPosition();
    for (const Fit& fit : c.fits) {
        SCOPED_TRACE(fit.hm + fit.vm);
        Director::getInstance()->reset();
        setFitting(fit);
        InstrumentScene* s = c.screen.start();
        ASSERT_NE(s, nullptr);
        for (const std::string& name : c.keptToTopLeft)
            EXPECT_EQ(nodeOf(s, name)->getPosition(), filePositions[name] + Vec2(-fit.hm, fit.vm)) << name;
        Node* left = s->getLeftEye();
        Node* right = s->getRightEye();
        const Vec2 leftRest = s->getLeftEyeRest(), rightRest = s->getRightEyeRest();
        EXPECT_EQ(leftRest, left->getPosition());
        EXPECT_EQ(rightRest, right->getPosition());

        tap(keyAt(s, c.tappedKey));
        if (c.tapSteps) {
            EXPECT_EQ(c.screen.timeline(s)->getCurrentFrame(), 1) << "one step for the tap";
        }
        EXPECT_EQ(left->getPosition(), leftRest) << "landing and lifting without moving leaves them";
        EXPECT_EQ(right->getPosition(), rightRest);

        press(1, c.from);
        if (fit.scale == 1) {
            // Only an unscaled screen brings the finger exactly onto the rest point.
            Node* onto = c.ontoLeft ? left : right;
            Node* other = c.ontoLeft ? right : left;
            const Vec2 ontoRest = c.ontoLeft ? leftRest : rightRest,
                       otherRest = c.ontoLeft ? rightRest : leftRest;
            const Vec2 over = s->getRoot()->convertToWorldSpace(ontoRest);
            slide(1, over);
            EXPECT_NEAR(onto->getPositionX(), ontoRest.x + c.radius, 1e-3)
                << "a zero vector points to the right";
            EXPECT_NEAR(onto->getPositionY(), ontoRest.y, 1e-3);
            expectPupilLooksAt(other, otherRest, s->convertToNodeSpace(over), c.radius);
        }
        std::vector<Vec2> targets = c.points;
        for (int k : c.keys)
            targets.push_back(keyAt(s, k));
        for (Vec2 target : targets) {
            slide(1, target);
            expectPupilsLookAt(left, leftRest, right, rightRest, s->convertToNodeSpace(target), c.radius);
        }
        Vec2 kept = left->getPosition();
        lift(1, targets.back());
        frames(kTransitionFrames + 1);
        ASSERT_EQ(runningScene(), s->getParent()) << "the finger stayed off the menu";
        EXPECT_EQ(left->getPosition(), kept) << "nothing brings the pupils back";
    }
}

const std::vector<Fit> kEveryWidth = {kFit3x2, kFitWide, kFit5x4};
// One row per line.
// clang-format off
const PupilsCase kPupils[] = {
    {instrument<DrumsScene>("Drums"), 8, {kFit3x2}, {}, 2, false, {900, 450}, true, {}, {3}},
    {instrument<GuitarScene>("Guitar"), 8, {kFit3x2}, {}, 2, true, {900, 100}, false, {}, {5}},
    {instrument<PercScene>("Perc"), 12, kEveryWidth, {"monkey", "left_eye", "right_eye"}, 0, false, {300, 60}, true,
     {}, {4}},
    // Near the hedgehog, below it, far right, then on two bars.
    {instrument<XyloScene>("Xylo"), 6, kEveryWidth, {"left_eye", "right_eye"}, 0, false, {200, 120}, true,
     {{150, 150}, {60, 500}, {940, 120}}, {2, 7}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Instruments, PupilsTest, ::testing::ValuesIn(kPupils), byScreen);

} // namespace
