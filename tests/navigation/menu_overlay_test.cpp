// The instrument menu on the real engine and content: switching instruments, the marked entry,
// the back key home, the parental-gate receiver and its answers, and switching without leaks.
#include "support/ToyFixture.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "extras/ExtrasScene.h"
#include "helpers/NodeHelpers.h"
#include "instruments/BellsScene.h"
#include "instruments/BrassScene.h"
#include "instruments/ChimesScene.h"
#include "instruments/DrumsScene.h"
#include "instruments/PercScene.h"
#include "instruments/PianoScene.h"
#include "instruments/StringsScene.h"
#include "instruments/XyloScene.h"
#include "navigation/MenuLayer.h"
#include "navigation/PlayScene.h"

#include <algorithm>
#include <functional>

using namespace eng;
using namespace toytest;

namespace {

struct Entry {
    const char* name;
    Scene* (*factory)();
    std::function<Layer*()> running; // the running screen when it is this instrument
};

const std::vector<Entry>& entries() {
    static const std::vector<Entry> list = {
        {"xylophone", &XyloScene::createScene, [] { return screen<XyloScene>(); }},
        {"drums", &DrumsScene::createScene, [] { return screen<DrumsScene>(); }},
        {"piano", &PianoScene::createScene, [] { return screen<PianoScene>(); }},
        {"brass", &BrassScene::createScene, [] { return screen<BrassScene>(); }},
        {"percussion", &PercScene::createScene, [] { return screen<PercScene>(); }},
        {"chimes", &ChimesScene::createScene, [] { return screen<ChimesScene>(); }},
        {"strings", &StringsScene::createScene, [] { return screen<StringsScene>(); }},
    };
    return list;
}

class MenuTest : public ToyTest {
protected:
    static MenuLayer* menu() {
        Scene* scene = runningScene();
        if (!scene || dynamic_cast<TransitionScene*>(scene)) return nullptr;
        for (Node* layer : scene->getChildren())
            for (Node* child : layer->getChildren())
                if (auto* m = dynamic_cast<MenuLayer*>(child)) return m;
        return nullptr;
    }
    static Node* item(int k) { return menu()->findDescendant("m" + to_str(k + 1)); }
    static void tapEntry(int k) { tap(item(k)); }
    static bool gateReceiverSet() { return bool(NativeHelper::getInstance()->onParentalGate); }
    static void answerGate(bool passed, const std::string& tag) {
        ASSERT_TRUE(gateReceiverSet());
        NativeHelper::getInstance()->onParentalGate(passed, tag);
    }
};

} // namespace

TEST_F(MenuTest, EachMainSceneMarksItsOwnEntryOnly) {
    for (size_t k = 0; k < entries().size(); ++k) {
        SCOPED_TRACE(entries()[k].name);
        Director::getInstance()->reset();
        run(entries()[k].factory());
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->getCurrentSceneIndex(), int(k));
        for (int i = 0; i < MenuLayer::kEntries; ++i)
            EXPECT_EQ(item(i)->isVisible(), i == int(k)) << "m" << i + 1;
        EXPECT_FALSE(menu()->findDescendant("indicator_circle")->isVisible());
        // The overlay sits at the top of the design area.
        EXPECT_FLOAT_EQ(menu()->getPositionY() + menu()->getContentSize().height, 640);
    }
}

TEST_F(MenuTest, TappingTheRunningInstrumentOnlyLogs) {
    run(XyloScene::createScene());
    Scene* before = runningScene();
    LogCapture log;
    tapEntry(0);
    frames(3);
    EXPECT_EQ(runningScene(), before) << "not rebuilt";
    EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);
    std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "menu change: 0"), 1);
    EXPECT_TRUE(item(0)->isVisible());
}

TEST_F(MenuTest, TappingAHiddenEntrySwitchesAtOnceAndTheNewOverlayMarksIt) {
    for (size_t k = 1; k < entries().size(); ++k) {
        SCOPED_TRACE(entries()[k].name);
        Director::getInstance()->reset();
        run(XyloScene::createScene());
        ASSERT_FALSE(item(int(k))->isVisible());
        LogCapture log;
        tapEntry(int(k));
        frames(1);
        ASSERT_NE(entries()[k].running(), nullptr) << "the next frame runs the new instrument";
        EXPECT_EQ(menu()->getCurrentSceneIndex(), int(k));
        EXPECT_TRUE(item(int(k))->isVisible());
        EXPECT_FALSE(item(0)->isVisible());
        std::vector<std::string> lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "menu change: " + to_str(int(k))), lines.end());
    }
}

TEST_F(MenuTest, WithWiderScreensTheEntriesStillAnswerWhereTheyAreDrawn) {
    LogCapture quiet;
    setFitting(88, 0, 0.84507f);
    run(XyloScene::createScene());
    tapEntry(3);
    frames(1);
    EXPECT_NE(screen<BrassScene>(), nullptr);
    EXPECT_FLOAT_EQ(menu()->findDescendant("parents")->getScale(), 0.6f);
}

TEST_F(MenuTest, BackKeyGoesHomeSlidingInFromTheBottom) {
    run(PianoScene::createScene());
    keyReleased(KeyCode::KEY_BACK);
    EXPECT_NE(expectSlideFromBottomTo<PlayScene>(), nullptr);
}

TEST_F(MenuTest, TheGateReceiverIsSetWhileAMainSceneRunsAndEmptiedWhenItStartsToLeave) {
    run(ChimesScene::createScene());
    EXPECT_TRUE(gateReceiverSet());
    tap(screen<ChimesScene>()->getRoot()->findDescendant("advanced"));
    frames(1); // the slide to the bells begins
    ASSERT_NE(dynamic_cast<TransitionScene*>(runningScene()), nullptr);
    EXPECT_FALSE(gateReceiverSet());
    frames(kTransitionFrames);
    EXPECT_NE(screen<BellsScene>(), nullptr);
    EXPECT_FALSE(gateReceiverSet());

    // A switch without a transition: the new overlay takes the receiver over.
    LogCapture quiet;
    Director::getInstance()->reset();
    run(XyloScene::createScene());
    tapEntry(1);
    frames(1);
    ASSERT_NE(screen<DrumsScene>(), nullptr);
    ASSERT_TRUE(gateReceiverSet());
    answerGate(true, "Extras");
    EXPECT_NE((expectTransitionTo<TransitionFade, ExtrasScene>()), nullptr);
}

TEST_F(MenuTest, OnlyAPassedGateTaggedExtrasOpensTheExtras) {
    struct Case {
        bool passed;
        const char* tag;
        bool opens;
    } cases[] = {
        {true, "Extras", true},  {false, "Extras", false}, {true, "OurApps", false},
        {true, "extras", false}, {true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.passed ? " passed" : " failed"));
        Director::getInstance()->reset();
        run(XyloScene::createScene());
        Scene* before = runningScene();
        answerGate(c.passed, c.tag);
        if (c.opens) {
            EXPECT_NE((expectTransitionTo<TransitionFade, ExtrasScene>()), nullptr);
        } else {
            frames(kTransitionFrames + 1);
            EXPECT_EQ(runningScene(), before);
        }
    }
}

TEST_F(MenuTest, AnExtrasAnswerAfterLeavingForHomeIsIgnored) {
    run(XyloScene::createScene());
    keyReleased(KeyCode::KEY_BACK);
    ASSERT_NE(expectSlideFromBottomTo<PlayScene>(), nullptr);
    Scene* home = runningScene();
    answerGate(true, "Extras");
    frames(kTransitionFrames + 1);
    EXPECT_EQ(runningScene(), home);
    EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);
}

TEST_F(MenuTest, ManySwitchesLeaveNothingBehind) {
    LogCapture quiet;
    run(XyloScene::createScene());
    // One round through every instrument first: caches fill on first use.
    for (int k : {1, 2, 3, 4, 5, 6, 0}) {
        tapEntry(k);
        frames(2);
    }
    ASSERT_NE(screen<XyloScene>(), nullptr);
    const int64_t baseline = Ref::liveCount();
    const size_t listeners = EventDispatcher::instance().listenerCount();

    int current = 0;
    for (int i = 0; i < 200; ++i) {
        int next = (current + 1 + i % 6) % 7;
        tapEntry(next);
        frames(1);
        ASSERT_EQ(menu()->getCurrentSceneIndex(), next) << "switch " << i;
        current = next;
    }
    if (current != 0) {
        tapEntry(0);
        frames(1);
    }
    frames(2);
    ASSERT_NE(screen<XyloScene>(), nullptr);
    EXPECT_EQ(Ref::liveCount(), baseline);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), listeners);
}

TEST_F(MenuTest, AGateAnswerWhileTheXylophoneSlidesInOpensTheExtrasAndLeavesNoReceiverBehind) {
    // The answer arrives as the host's does: queued, run at the start of a frame.
    for (int framesIn : {5, 15, 29, 30}) {
        SCOPED_TRACE(framesIn);
        Director::getInstance()->reset();
        run(PlayScene::createScene());
        tap(centreOf(screen<PlayScene>()->getPlayButton()));
        frames(framesIn);
        ASSERT_NE(dynamic_cast<TransitionSlideInT*>(runningScene()), nullptr);
        ASSERT_TRUE(gateReceiverSet()) << "the xylophone's overlay entered with the slide";
        MainThreadQueue::instance().post([] {
            if (auto& receiver = NativeHelper::getInstance()->onParentalGate) receiver(true, "Extras");
        });
        EXPECT_NE((expectTransitionTo<TransitionFade, ExtrasScene>()), nullptr);
        frames(2);
        EXPECT_FALSE(gateReceiverSet()) << "the xylophone left: its overlay no longer receives";
    }
}
