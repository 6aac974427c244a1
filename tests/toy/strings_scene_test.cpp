// The string section on the real engine and content: which instruments wobble, the harp's
// animation, and the forward buttons (and the panel between them, which leads nowhere).
#include "ToyFixture.h"

#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "instruments/GuitarScene.h"
#include "instruments/HarpScene.h"
#include "instruments/StringsScene.h"

#include <map>

using namespace eng;
using namespace toytest;

namespace {

class StringsTest : public ToyTest {
protected:
    StringsScene* start() {
        run(StringsScene::createScene());
        StringsScene* strings = screen<StringsScene>();
        EXPECT_NE(strings, nullptr);
        return strings;
    }
    static Sprite* instrument(StringsScene* s, int k) { return s->getKeySprites()->at(size_t(k)); }
    static Vec2 instrumentAt(StringsScene* s, int k) { return tapPointOf(instrument(s, k)); }
    static Node* node(StringsScene* s, const char* name) { return s->getRoot()->findDescendant(name); }
};

} // namespace

TEST_F(StringsTest, AllButTheHarpWobbleForTwoSecondsFromTheAngleReached) {
    StringsScene* strings = start();
    for (int k : {0, 1, 3, 4}) {
        SCOPED_TRACE(k);
        Sprite* s = instrument(strings, k);
        tap(instrumentAt(strings, k));
        // At 60 frames a second this is about 0.65 s, so the wobble is between two extremes. The
        // strict bounds below leave room for the angle to drop after the second tap.
        frames(40); // past the first tilt (0.5 s)
        float angle = s->getRotation();
        ASSERT_GT(angle, -15);
        ASSERT_LT(angle, 15);
        tap(instrumentAt(strings, k));
        // An action's first tick only starts its clock, so the angle first moves on the second
        // frame.
        frames(2);
        EXPECT_LT(s->getRotation(), angle) << "tilts towards -15 again from where it was";
        // 2 + 116 frames put the second wobble about 1.95 s in. The 4 frames after that carry it
        // past 2 s, so the two checks enclose its end.
        frames(116);
        EXPECT_GT(s->getRotation(), 0) << "still settling just before 2 s";
        frames(4);
        EXPECT_FLOAT_EQ(s->getRotation(), 0);
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(StringsTest, TheHarpNeverWobblesAndEachPressRestartsItsAnimation) {
    StringsScene* strings = start();
    ActionTimeline* timeline = strings->getTimeline();
    ASSERT_NE(timeline, nullptr);
    EXPECT_FALSE(timeline->isPlaying());
    Sprite* harp = instrument(strings, 2);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        tap(instrumentAt(strings, 2));
        // Read before another frame runs, so the tap itself must have rewound the timeline. From
        // the second pass on it stood beyond frame 5, which makes 0 proof of a restart.
        EXPECT_EQ(timeline->getCurrentFrame(), 0);
        EXPECT_TRUE(timeline->isPlaying());
        EXPECT_FALSE(timeline->isLooping());
        // The timeline counts as one action on the harp's sprite. The count must stay 1 on later
        // presses too, so a restart may not add a second.
        EXPECT_EQ(harp->getNumberOfRunningActions(), 1u) << "only the timeline: no wobble";
        frames(12);
        EXPECT_GT(timeline->getCurrentFrame(), 5);
    }
    // The end frame plus a margin, counted from the third press's progress, gives the animation
    // time to run out.
    frames(timeline->getEndFrame() + 5);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(harp->getRotation(), 0) << "its animation ends upright";
}

TEST_F(StringsTest, ForwardButtonsOpenTheHarpAndTheGuitarAndThePanelOpensNothing) {
    const char* names[] = {"advanced", "advancedHarp", "advancedGuitar"};
    std::map<std::string, Vec2> filePositions; // read now: resetting the director frees the file's tree
    Node* file = SceneReader::createNodeWithFile("StringsScene.csb");
    ASSERT_NE(file, nullptr);
    for (const char* name : names)
        filePositions[name] = file->findDescendant(name)->getPosition();
    const Fit fits[] = {kFit3x2, kFitWide};
    for (const Fit& fit : fits) {
        SCOPED_TRACE(fit.hm);
        for (const char* pressed : names) {
            SCOPED_TRACE(pressed);
            // A press may have left another scene on screen, so each button gets a fresh director
            // and scene for each fitting.
            Director::getInstance()->reset();
            setFitting(fit.hm, fit.vm, fit.scale);
            StringsScene* strings = start();
            ASSERT_NE(strings, nullptr);
            // Fitting moves the buttons left by hm and leaves y alone: with hm 20, a button at x
            // 100 in the file is expected at 80.
            for (const char* name : names)
                EXPECT_EQ(node(strings, name)->getPosition(), filePositions[name] - Vec2(fit.hm, 0)) << name;
            tap(node(strings, pressed));
            // Made a string because comparing two char pointers would compare addresses, not text.
            if (std::string(pressed) == "advancedHarp") {
                EXPECT_NE(expectSlideFromTopTo<HarpScene>(), nullptr);
            } else if (std::string(pressed) == "advancedGuitar") {
                EXPECT_NE(expectSlideFromTopTo<GuitarScene>(), nullptr);
            } else {
                // Waits out a whole transition, so a slide started by mistake would have replaced
                // the scene or would still show as the next one.
                frames(kTransitionFrames + 1);
                EXPECT_EQ(screen<StringsScene>(), strings);
                EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);
            }
        }
    }
}
