// The screens on the real engine and content, talking to the recording host in a real JVM:
// screen reports, what each store flavour hides and asks for, the gate answer's way back in.
#include "JvmEnvironment.h"
#include "support/ToyFixture.h"

#include "app/Screens.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "extras/ExtrasScene.h"
#include "extras/OurAppsScene.h"
#include "instruments/BellsScene.h"
#include "instruments/XyloScene.h"
#include "navigation/MenuLayer.h"
#include "navigation/PlayScene.h"

#include <algorithm>

using namespace eng;
using namespace toytest;
using jvmtest::Call;

namespace {

// Each test follows the same path: set the answers the host is to give, start a screen on the
// engine that ToyTest sets up, then compare the calls the host recorded with what the case
// expects. The record and the answers live in the Java host class, not in the Director, so
// resetting the Director between cases leaves them as they are and the tests empty the record
// themselves.
class ScreensWithHostTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        jvmtest::takeCalls();
    }
    void TearDown() override {
        ToyTest::TearDown();
        // Java null for both answers, so that no flavour or bundle id set by one test stays in the
        // host for another in the same process.
        for (const char* method : {"getAppType", "getBundleId"})
            jvmtest::setResult(method, std::nullopt);
        jvmtest::takeCalls();
    }
    static void flavour(const std::string& name) { jvmtest::setResult("getAppType", name); }
    // The recorded calls other than the questions the screens ask.
    static std::vector<Call> actions() {
        std::vector<Call> out;
        // Reading empties the record: a second actions() sees only what came after the first, and
        // the questions filtered out here are gone as well. front() is valid because takeCalls()
        // starts every Call with one string.
        for (Call& c : jvmtest::takeCalls())
            if (c.front() != "getAppType" && c.front() != "getBundleId") out.push_back(std::move(c));
        return out;
    }
    // Compares the whole call, name and arguments, so {"hideBanner"} does not match a hideBanner
    // that carried an argument.
    static int count(const std::vector<Call>& calls, const Call& call) {
        return int(std::count(calls.begin(), calls.end(), call));
    }
    // Looks at the direct children only and returns the first menu among them, or null if there is
    // none.
    static MenuLayer* menuOf(Layer* layer) {
        for (Node* child : layer->getChildren())
            if (auto* m = dynamic_cast<MenuLayer*>(child)) return m;
        return nullptr;
    }
};

// The rule the tests expect, compared byte for byte: "Amazon" and "slideme " (with a space) both
// keep the parents entry.
bool hidesParents(const std::string& f) {
    return f == "amazon" || f == "apptutti" || f == "slideme";
}

} // namespace

TEST_F(ScreensWithHostTest, EveryScreenReportsItsName) {
    for (const char* name : {"Play", "Extras", "Bells", "Brass", "Chimes", "Drums", "Guitar", "Harp", "Perc",
                             "Piano", "Sax", "Strings", "Xylo"}) {
        SCOPED_TRACE(name);
        Director::getInstance()->reset();
        // Emptied after the reset, so that nothing recorded while the previous screen went away is
        // counted for this one.
        jvmtest::takeCalls();
        run(makeSceneNamed(name));
        std::vector<Call> calls = actions();
        EXPECT_EQ(count(calls, {"reportScreenChange", name}), 1);
    }
}

TEST_F(ScreensWithHostTest, TheStoreFlavourDecidesTheParentsEntryAndTheBanner) {
    struct Case {
        const char* flavour;
        int bannerHidesInAMainScene; // the overlay and the scene each ask in "slideme"
        int bannerHidesInTheBells;
    } cases[] = {{"", 0, 0},         {"google", 0, 0},  {"Amazon", 0, 0},  {"amazon", 0, 0},
                 {"apptutti", 0, 0}, {"slideme", 2, 1}, {"slideme ", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.flavour + "'");
        Director::getInstance()->reset();
        // Has to be set before the scene is created, since the hideBanner calls counted below are
        // made while it starts.
        flavour(c.flavour);
        jvmtest::takeCalls();
        run(XyloScene::createScene());
        std::vector<Call> calls = actions();
        EXPECT_EQ(count(calls, {"hideBanner"}), c.bannerHidesInAMainScene);

        Node* parents = menuOf(screen<XyloScene>())->findDescendant("parents");
        EXPECT_EQ(parents->isVisible(), !hidesParents(c.flavour));
        // Tapped even where it is hidden, because an invisible entry must not lead to the gate
        // either: "slideme" expects 0 requests, "slideme " expects 1.
        tap(parents);
        frames(1);
        calls = actions();
        EXPECT_EQ(count(calls, {"showParentalGate", "Extras"}), hidesParents(c.flavour) ? 0 : 1);
        EXPECT_NE(screen<XyloScene>(), nullptr) << "asking for the gate changes nothing yet";

        // The flavour is not set again and still holds, so "slideme" goes from two hideBanner
        // calls in the first scene to one in the bells.
        Director::getInstance()->reset();
        jvmtest::takeCalls();
        run(BellsScene::createScene());
        EXPECT_EQ(count(actions(), {"hideBanner"}), c.bannerHidesInTheBells);
    }
}

TEST_F(ScreensWithHostTest, TheHomeScreenByFlavour) {
    struct Case {
        const char* flavour;
        bool adVisible;
        bool adRisesAlone; // without waiting for the shelf
        bool bannerHidden;
        bool chineseLogo;
    } cases[] = {
        {"", true, false, true, false},         {"amazon", true, true, true, false},
        {"apptutti", false, false, true, true}, {"slideme", false, false, false, false},
        {"SlideMe", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.flavour + "'");
        Director::getInstance()->reset();
        flavour(c.flavour);
        jvmtest::takeCalls();
        run(PlayScene::createScene());
        PlayScene* home = screen<PlayScene>();
        ASSERT_NE(home, nullptr);
        // The home screen turns the rule of the other test round: "slideme" is the one case here
        // that does not ask to hide the banner, while XyloScene asks only there.
        EXPECT_EQ(count(actions(), {"hideBanner"}), c.bannerHidden ? 1 : 0);
        ui::Button* ad = home->getAdButton();
        EXPECT_EQ(ad->isVisible(), c.adVisible);
        float y0 = ad->getPositionY();
        // At 60 frames a second 88 frames are 1.47 s, and the next 35 end at 2.05 s. A rise
        // lasting from 1.5 s to 2 s has therefore not begun at the first check and is complete at
        // the second.
        frames(88); // just short of 1.5 s
        EXPECT_FLOAT_EQ(ad->getPositionY(), y0);
        frames(35); // 0.5 s up
        EXPECT_FLOAT_EQ(ad->getPositionY(), c.adRisesAlone ? y0 + ad->getContentSize().height : y0);

        auto* logo = dynamic_cast<Sprite*>(home->findDescendant("logo_music"));
        ASSERT_NE(logo, nullptr);
        ASSERT_NE(logo->getSpriteFrame(), nullptr);
        std::string logoTexture = logo->getSpriteFrame()->getTexture()->path();
        EXPECT_EQ(logoTexture.find("logo_pimbo_music_chinski.png") != std::string::npos, c.chineseLogo)
            << logoTexture;
    }
}

TEST_F(ScreensWithHostTest, TheAdButtonHandsItsTapToTheHostWhenLiftedOnIt) {
    run(PlayScene::createScene());
    ui::Button* ad = screen<PlayScene>()->getAdButton();
    Vec2 at = centreOf(ad);
    jvmtest::takeCalls();
    press(1, at);
    // The touch starts on the button but ends away from it, which must not count as a tap. The
    // check after it empties the record, so the later count of 1 belongs to tap() alone.
    slide(1, at + Vec2(0, 400));
    lift(1, at + Vec2(0, 400));
    EXPECT_EQ(count(actions(), {"adButtonCall"}), 0) << "slid off before lifting";
    tap(at);
    EXPECT_EQ(count(actions(), {"adButtonCall"}), 1);
}

TEST_F(ScreensWithHostTest, TheRunningAppIsRecognisedByItsPackageIdByteForByte) {
    struct Case {
        const char* entryBundle;
        bool replaced;
    } cases[] = {{"org.musictoy.app", true}, {"org.musictoy.App", false}, {"org.musictoy.app ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entryBundle);
        Director::getInstance()->reset();
        jvmtest::setResult("getBundleId", "org.musictoy.app");
        AppItem* a = item("200", "Games", "com.a");
        AppItem* mine = item("201", "New", c.entryBundle);
        AppItem* b = item("202", "Games", "com.b");
        *app().promotedApps = {a, mine, b, item("000000000", "Extras", "Extras"),
                               item("000000001", "Extras", "YouTube")};
        run(PlayScene::createScene());
        frames(1);
        bool stillListed = std::find(app().promotedApps->begin(), app().promotedApps->end(), mine) !=
                           app().promotedApps->end();
        EXPECT_EQ(stillListed, !c.replaced);
        // When the running app's own entry leaves the list, another one takes over its "New"
        // category. Either neighbour may get it, so both are accepted; with "org.musictoy.App" the
        // entry stays and neither may become "New".
        EXPECT_EQ(a->category == "New" || b->category == "New", c.replaced);
    }
}

// Each screen acts only on its own tag: the instrument on "Extras", the home screen on "OurApps".
// A passed gate with the other tag must open nothing, just like a failed one.
TEST_F(ScreensWithHostTest, GateAnswersFromAJavaThreadOpenTheirScreen) {
    struct Case {
        const char* name;
        Scene* (*start)();
        int passed;
        const char* tag;
        bool opens;
    } cases[] = {
        {"instrument, Extras passed", &XyloScene::createScene, 1, "Extras", true},
        {"instrument, Extras failed", &XyloScene::createScene, 0, "Extras", false},
        {"instrument, OurApps passed", &XyloScene::createScene, 1, "OurApps", false},
        {"home, OurApps passed", &PlayScene::createScene, 1, "OurApps", true},
        {"home, Extras passed", &PlayScene::createScene, 1, "Extras", false},
        {"home, OurApps failed", &PlayScene::createScene, 0, "OurApps", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        run(c.start());
        Scene* before = runningScene();
        jvmtest::callbackFromJavaThread("parentalGate", c.passed, std::string(c.tag));
        EXPECT_EQ(runningScene(), before) << "nothing happens before the next frame";
        if (!c.opens) {
            // Longer than a whole transition, so a scene change that began late would still be
            // noticed.
            frames(kTransitionFrames + 2);
            EXPECT_EQ(runningScene(), before);
        } else if (std::string(c.tag) == "Extras") {
            // The extra parentheses keep the comma between the template arguments from splitting
            // the macro's arguments.
            EXPECT_NE((expectTransitionTo<TransitionFade, ExtrasScene>()), nullptr);
        } else {
            EXPECT_NE((expectTransitionTo<TransitionFade, OurAppsScene>()), nullptr);
        }
    }
}
