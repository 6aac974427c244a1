// The grown-ups' pages talking to the recording host in a real JVM: the support e-mail, the
// rating link asked for at each tap, and the store links of the apps on the our-apps screen.
#include "JvmEnvironment.h"
#include "support/ToyFixture.h"

#include "engine/base/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "extras/ExtrasScene.h"
#include "extras/OurAppsScene.h"
#include "extras/PromotionSettings.h"

#include <algorithm>
#include <filesystem>

using namespace eng;
using namespace toytest;
using jvmtest::Call;

namespace {

// Runs the extras screens while two records show where a tap leads: takeCalls() returns and
// empties the list of calls that reached the Java host, and opened collects the URLs handed to the
// engine's own opener. A test sets the host's answers, runs a scene, drops the calls made so far,
// taps, and compares the records. The host's record and its prepared answers outlive a single
// test, so set-up empties the former and tear-down resets both.
class ExtrasWithHostTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        jvmtest::takeCalls();
        setUrlOpenerForTesting([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The opener holds a pointer to this fixture, so it has to go before the fixture does.
        setUrlOpenerForTesting({});
        ToyTest::TearDown();
        for (const char* method : {"getAppVersion", "getRateLink"})
            jvmtest::setResult(method, std::nullopt);
        // Comes last, so calls made while the scene is being torn down are dropped as well.
        jvmtest::takeCalls();
    }
    // The recorded calls named method.
    static std::vector<Call> callsTo(const std::vector<Call>& calls, const std::string& method) {
        // A Call is the method name followed by its arguments, so front() is enough to select. The
        // order is kept, which the store link test relies on.
        std::vector<Call> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                     [&](const Call& c) { return c.front() == method; });
        return out;
    }
    // Puts a ready picture where the app's downloaded icon would lie. Its content does not matter,
    // as the test compares paths only. Overwriting is needed because copy_file fails on an
    // existing file, such as one left by an earlier run.
    void cacheIcon(const std::string& appId) {
        std::filesystem::copy_file(MT_BINARY_DIR "/resources/res/note00.png", writableDir() + appId + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    std::vector<std::string> opened;
};

TEST_F(ExtrasWithHostTest, TheEmailButtonSendsTheSupportMailWithTheHostsVersion) {
    jvmtest::setResult("getAppVersion", "1.2");
    run(ExtrasScene::createScene());
    ExtrasScene* extras = screen<ExtrasScene>();
    ASSERT_NE(extras, nullptr);
    // Drops what the scene asked while opening, so the single getAppVersion call counted below
    // belongs to the tap.
    jvmtest::takeCalls();
    tap(extras->findDescendant("btnEmail"));
    std::vector<Call> calls = jvmtest::takeCalls();
    EXPECT_EQ(callsTo(calls, "getAppVersion").size(), 1u);
    // The version from the host ends the body: "1.2" gives "App version: 1.2".
    EXPECT_EQ(callsTo(calls, "sendEmail"), (std::vector<Call>{{"sendEmail", "Pimbo Music Android - contact",
                                                               "Hi, \n\nApp version: 1.2", ""}}));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ExtrasWithHostTest, TheRateButtonAsksForTheLinkAtEachTapAndOpensItUnlogged) {
    const std::string link = "https://play.example/store/apps/details?id=org.musictoy";
    jvmtest::setResult("getRateLink", link);
    run(ExtrasScene::createScene());
    ExtrasScene* extras = screen<ExtrasScene>();
    ASSERT_NE(extras, nullptr);
    jvmtest::takeCalls();
    LogCapture log;
    tap(extras->findDescendant("btnRate"));
    tap(extras->findDescendant("btnRate"));
    // Two taps must give two questions; a link remembered from the first tap would give one.
    EXPECT_EQ(callsTo(jvmtest::takeCalls(), "getRateLink").size(), 2u);
    EXPECT_EQ(opened, (std::vector<std::string>{link, link}));
    // rfind with start position 0 can match only at the beginning, so it gives 0 exactly when the
    // line starts with this text.
    for (const std::string& line : log.lines())
        EXPECT_NE(line.rfind("opening url:", 0), 0u) << line;
}

TEST_F(ExtrasWithHostTest, ATappedAppHandsItsStoreLinkToTheHost) {
    AppItem* first = item("910", "New", "com.maker.a");
    AppItem* twin = item("910", "For Toddlers", "com.maker.a"); // the same app listed twice
    AppItem* noIcon = item("911", "New", "com.maker.b");
    AppItem* extrasEntry = item("000000000", "Extras", "Extras");
    extrasEntry->storeLink = extrasPageLink;
    AppItem* video = item("000000001", "Extras", "YouTube");
    video->storeLink = promotionVideoLink;
    *app().promotedApps = {first, twin, noIcon, extrasEntry, video};
    // 911 is left out on purpose, to get an app without an icon.
    for (const char* id : {"910", "000000000", "000000001"})
        cacheIcon(id);
    run(OurAppsScene::createScene());
    OurAppsScene* shelf = screen<OurAppsScene>();
    ASSERT_NE(shelf, nullptr);
    waitForDownloads(); // the fetches fail; the cached icons stand in
    frames(1);

    std::vector<ui::Button*> buttons; // in display order: New (910, 911), For Toddlers (910), Extras
    // Children without a btnApp button are passed over, so the indices below count apps only.
    for (Node* n : shelf->getContent()->getChildren())
        if (auto* b = dynamic_cast<ui::Button*>(n->findDescendant("btnApp"))) buttons.push_back(b);
    // Must stop the test on failure, as the indices below rely on it. The app without an icon
    // still has its button; it is only hidden.
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_FALSE(buttons[1]->isVisible()) << "no icon, no button";
    const std::string shared = writableDir() + "910.png";
    // Buttons 0 and 2 are the two entries of app 910, in different groups.
    for (ui::Button* b : {buttons[0], buttons[2]}) {
        ASSERT_TRUE(b->getNormalFrame() && b->getNormalFrame()->getTexture());
        EXPECT_EQ(b->getNormalFrame()->getTexture()->path(), shared) << "one icon file for one app id";
    }

    jvmtest::takeCalls();
    // The hidden button 1 is tapped too: five taps must lead to only four calls.
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i == 3) shelf->getScroll()->jumpToBottom(); // the Extras row lies below the view
        tap(buttons[i]);
    }
    frames(1);
    EXPECT_EQ(callsTo(jvmtest::takeCalls(), "openAppUrl"),
              (std::vector<Call>{{"openAppUrl", first->storeLink},
                                 {"openAppUrl", twin->storeLink},
                                 {"openAppUrl", extrasPageLink},
                                 {"openAppUrl", promotionVideoLink}}));
    EXPECT_NE(screen<OurAppsScene>(), nullptr) << "the screen stays";
    EXPECT_TRUE(opened.empty()) << "the host opens store links, not the engine";
}

} // namespace
