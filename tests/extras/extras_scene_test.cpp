// The grown-ups' page on the real engine and content: which link each button opens, the press
// feedback, the way back to the xylophone and the support e-mail's text.
#include "support/ToyFixture.h"

#include "engine/base/Log.h"
#include "engine/platform/UrlOpener.h"
#include "extras/ExtrasScene.h"
#include "instruments/XyloScene.h"

#include <algorithm>

using namespace eng;
using namespace toytest;

namespace {

class ExtrasTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        setUrlOpenerForTesting([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        setUrlOpenerForTesting({});
        ToyTest::TearDown();
    }

    ExtrasScene* start() {
        run(ExtrasScene::createScene());
        ExtrasScene* extras = screen<ExtrasScene>();
        EXPECT_NE(extras, nullptr);
        return extras;
    }
    Node* buttonOf(ExtrasScene* extras, const char* name) {
        Node* b = extras->findDescendant(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    static size_t count(const std::vector<std::string>& lines, const std::string& line) {
        return size_t(std::count(lines.begin(), lines.end(), line));
    }

    std::vector<std::string> opened;
};

TEST_F(ExtrasTest, EachButtonOpensItsLinkOnce) {
    struct Case {
        const char* button;
        std::string link;
        bool logged; // every link but the rating one is logged before it opens
    } cases[] = {
        {"btnYoutube", youtubeUrl, true},
        {"btnTwitter", twitterUrl, true},
        {"btnFacebook", facebookUrl, true},
        {"btnWebsite", websiteUrl, true},
        // Without a host the rating link is empty: handed to the engine, which refuses it.
        {"btnRate", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Director::getInstance()->reset();
        ExtrasScene* extras = start();
        ASSERT_NE(extras, nullptr);
        opened.clear();
        LogCapture log;
        tap(buttonOf(extras, c.button));
        EXPECT_EQ(opened, c.link.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.link});
        std::vector<std::string> lines = log.lines();
        EXPECT_EQ(count(lines, "opening url: " + c.link), c.logged ? 1u : 0u);
        if (!c.logged) {
            EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("opening url:", 0) == 0; }));
        }
        frames(2);
        EXPECT_NE(screen<ExtrasScene>(), nullptr);
    }
}

TEST_F(ExtrasTest, TheLinksKeepTheirPathsAndQuery) {
    EXPECT_NE(youtubeUrl.find("/user/pimbo?sub_confirmation=1"), std::string::npos);
    EXPECT_EQ(twitterUrl.substr(twitterUrl.rfind('/')), "/PimboApps");
    EXPECT_EQ(facebookUrl.substr(facebookUrl.rfind('/')), "/Pimbo");
    for (const std::string& link : {youtubeUrl, twitterUrl, facebookUrl, websiteUrl})
        EXPECT_TRUE(isOpenableUrl(link)) << link;
}

TEST_F(ExtrasTest, ATapThatEndsOutsideTheButtonOpensNothing) {
    ExtrasScene* extras = start();
    for (const char* name : {"btnYoutube", "btnRate", "btnEmail", "btnBack"}) {
        SCOPED_TRACE(name);
        Node* b = buttonOf(extras, name);
        Size s = b->getContentSize();
        press(1, centreOf(b));
        Vec2 outside = b->convertToWorldSpace({s.width * 1.5f + 10, s.height * 1.5f + 10});
        slide(1, outside);
        lift(1, outside);
        frames(kTransitionFrames + 1);
        EXPECT_TRUE(opened.empty());
        EXPECT_NE(screen<ExtrasScene>(), nullptr) << "still on the page";
    }
}

TEST_F(ExtrasTest, TwoQuickTapsOpenTwiceAndRestartThePressFeedback) {
    ExtrasScene* extras = start();
    Node* b = buttonOf(extras, "btnTwitter");
    tap(b);
    frames(9); // 0.15 s: half-way down to 0.8
    float midway = b->getScale();
    EXPECT_LT(midway, 1.0f);
    EXPECT_GT(midway, 0.8f);
    tap(b);
    EXPECT_EQ(opened, (std::vector<std::string>{twitterUrl, twitterUrl}));
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u) << "the first feedback was stopped";
    frames(19); // 0.3 s after the second tap (which starts a frame later): down at 0.8 again
    EXPECT_NEAR(b->getScale(), 0.8f, 0.01f);
    frames(19);
    EXPECT_NEAR(b->getScale(), 1.0f, 0.01f);
}

TEST_F(ExtrasTest, TheEmailButtonOpensNoLinkAndGivesFeedback) {
    ExtrasScene* extras = start();
    Node* b = buttonOf(extras, "btnEmail");
    tap(b);
    frames(19);
    EXPECT_TRUE(opened.empty()) << "the host composes the e-mail";
    EXPECT_NEAR(b->getScale(), 0.8f, 0.01f);
}

TEST_F(ExtrasTest, BackKeyAndBackButtonGoToTheXylophoneFromTheBottom) {
    struct Case {
        const char* name;
        bool key;
    } cases[] = {{"back key", true}, {"back button", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        ExtrasScene* extras = start();
        ASSERT_NE(extras, nullptr);
        if (c.key)
            keyReleased(KeyCode::KEY_BACK);
        else
            tap(buttonOf(extras, "btnBack"));
        EXPECT_NE(expectSlideFromBottomTo<XyloScene>(), nullptr);
    }
}

TEST_F(ExtrasTest, OtherKeysAreIgnored) {
    start();
    Scene* before = runningScene();
    keyReleased(KeyCode::KEY_SPACE);
    keyReleased(KeyCode::KEY_ENTER);
    frames(kTransitionFrames + 1);
    EXPECT_EQ(runningScene(), before);
}

TEST_F(ExtrasTest, TheSupportEmailText) {
    EXPECT_EQ(ExtrasScene::emailSubject(), "Pimbo Music Android - contact");
    EXPECT_EQ(ExtrasScene::emailBody("1.2"), "Hi, \n\nApp version: 1.2");
    const std::string tail = "\n\nApp version: 1.2";
    std::string body = ExtrasScene::emailBody("1.2");
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail) << "nothing after the version";
    EXPECT_EQ(ExtrasScene::emailBody(""), "Hi, \n\nApp version: ") << "no host: an empty version";
}

} // namespace
