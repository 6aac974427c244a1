// The home screen on the real engine and content: the pulsing play button and its tap area, the
// key that ends the program, and the choice of the featured app from the catalogue.
#include "support/ToyFixture.h"

#include "engine/base/Random.h"
#include "engine/image/Image.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Button.h"
#include "helpers/NodeHelpers.h"
#include "instruments/XyloScene.h"
#include "navigation/PlayScene.h"

#include <algorithm>
#include <filesystem>
#include <set>

using namespace eng;
using namespace toytest;

namespace {

class HomeTest : public ToyTest {
protected:
    PlayScene* start() {
        run(PlayScene::createScene());
        PlayScene* home = screen<PlayScene>();
        EXPECT_NE(home, nullptr);
        return home;
    }
    AppItemList& apps() { return *app().promotedApps; }
    // The catalogue as loaded: its entries, then the two fixed ones.
    void fill(const std::vector<AppItem*>& catalogue) {
        apps() = catalogue;
        apps().push_back(item("000000000", "Extras", "Extras"));
        apps().push_back(item("000000001", "Extras", "YouTube"));
    }
    // A cached icon for every entry, so that the featured one shows on the button.
    void cacheIcons() {
        for (AppItem* a : apps())
            std::filesystem::copy_file(MT_BINARY_DIR "/resources/res/note00.png",
                                       writableDir() + a->appId + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // The app whose icon the featured button shows ("" when none).
    std::string featuredAppId(PlayScene* home) {
        SpriteFrame* frame = home->getFeaturedButton()->getNormalFrame();
        if (!frame || !frame->getTexture()) return "";
        std::string path = frame->getTexture()->path();
        if (path.rfind(writableDir(), 0) != 0) return "";
        return path.substr(writableDir().size(), path.size() - writableDir().size() - 4);
    }
    // Once-per-frame handler runs, the icon fetch fails, the cached copy (if any) is shown.
    void settle() {
        frames(2);
        waitForDownloads();
    }
    // The running app's own entry: without a host its package id is "".
    AppItem* own(const std::string& appId = "own") { return item(appId, "New", ""); }
};

} // namespace

TEST_F(HomeTest, ThePlayButtonPulsesBetween08And10) {
    PlayScene* home = start();
    Node* play = home->getPlayButton();
    EXPECT_FLOAT_EQ(play->getScale(), 0.8f);
    float lowest = 2, highest = 0, lowestLater = 2;
    for (int i = 0; i < 300; ++i) {
        frames(1);
        lowest = std::min(lowest, play->getScale());
        highest = std::max(highest, play->getScale());
        if (i > 95) lowestLater = std::min(lowestLater, play->getScale());
    }
    EXPECT_GE(lowest, 0.8f - 1e-4f);
    EXPECT_LE(highest, 1.0f + 1e-4f);
    EXPECT_GT(highest, 0.99f) << "grows to 1.0";
    EXPECT_LT(lowestLater, 0.91f) << "and back to 0.9, again and again";
    EXPECT_GE(lowestLater, 0.9f - 1e-4f);
}

TEST_F(HomeTest, ATapAnywhereInThePlayButtonsRectangleOpensTheXylophoneFromTheTop) {
    struct Case {
        const char* name;
        int framesBefore; // where the pulse is when the finger lands
        float fx, fy;     // the point as fractions of the button's own rectangle
        bool opens;
    } cases[] = {
        {"centre", 0, 0.5f, 0.5f, true},
        {"bottom-left corner", 0, 0.01f, 0.01f, true},
        {"top-right corner, mid-pulse", 40, 0.99f, 0.99f, true},
        {"top-left corner, larger", 80, 0.01f, 0.99f, true},
        {"just left of it", 0, -0.02f, 0.5f, false},
        {"just above it, mid-pulse", 40, 0.5f, 1.02f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        PlayScene* home = start();
        ASSERT_NE(home, nullptr);
        frames(c.framesBefore);
        Node* play = home->getPlayButton();
        Size s = play->getContentSize();
        ASSERT_GT(s.width, 0);
        Scene* before = runningScene();
        tap(play->convertToWorldSpace({s.width * c.fx, s.height * c.fy}));
        if (c.opens) {
            EXPECT_NE(expectSlideFromTopTo<XyloScene>(), nullptr);
        } else {
            frames(kTransitionFrames + 1);
            EXPECT_EQ(runningScene(), before);
        }
    }
}

TEST_F(HomeTest, AnyKeyReleaseEndsTheProgram) {
    for (KeyCode code : {KeyCode::KEY_BACK, KeyCode::KEY_SPACE, KeyCode::KEY_ENTER}) {
        SCOPED_TRACE(int(code));
        Director::getInstance()->reset();
        start();
        EventKeyboard down(code, true);
        EventDispatcher::instance().dispatchKeyboardEvent(down);
        EXPECT_FALSE(Director::getInstance()->isEnding()) << "pressing alone does not";
        EventKeyboard up(code, false);
        EventDispatcher::instance().dispatchKeyboardEvent(up);
        EXPECT_TRUE(Director::getInstance()->isEnding());
    }
}

TEST_F(HomeTest, MarginsMoveTheShelfAndTheAdButton) {
    RefPtr<Node> file(SceneReader::createNodeWithFile("PlayScene.csb")); // outlives the resets
    ASSERT_TRUE(file);
    Vec2 shelfFile = file->findDescendant("ourApps")->getPosition();
    Vec2 adFile = file->findDescendant("btnRevmob")->getPosition();
    setFitting(88, 0, 0.84507f);
    PlayScene* home = start();
    EXPECT_EQ(home->getShelf()->getPosition(), shelfFile + Vec2(88, 0));
    EXPECT_EQ(home->getAdButton()->getPosition(), adFile + Vec2(88, 0));
    Director::getInstance()->reset();
    setFitting(0, 64, 0.83333f);
    home = start();
    EXPECT_EQ(home->getShelf()->getPosition(), shelfFile - Vec2(0, 64));
    EXPECT_EQ(home->getAdButton()->getPosition(), adFile - Vec2(0, 64));
    EXPECT_FALSE(home->getShelf()->isVisible());
    EXPECT_EQ(home->getShelf()->getContentSize(), file->findDescendant("bookmark")->getContentSize());
}

TEST_F(HomeTest, AnEmptyCatalogueKeepsTheHandlerWaiting) {
    PlayScene* home = start();
    frames(30);
    AppItem* other = item("111", "New", "com.other.app");
    fill({item("110", "Games", "com.a"), other});
    cacheIcons();
    settle();
    EXPECT_EQ(featuredAppId(home), "111") << "the list that came later is used";
}

TEST_F(HomeTest, AnotherAppsNewEntryIsFeaturedAndTheListKeepsAllEntries) {
    AppItem* a = item("110", "Games", "com.a");
    AppItem* other = item("111", "New", "com.other.app");
    AppItem* c = item("112", "Learning", "com.c");
    fill({a, other, c});
    AppItemList before = apps();
    cacheIcons();
    PlayScene* home = start();
    settle();
    EXPECT_EQ(featuredAppId(home), "111");
    EXPECT_EQ(apps(), before);
    EXPECT_EQ(a->category, "Games");
    EXPECT_EQ(other->category, "New");
    EXPECT_EQ(c->category, "Learning");
}

TEST_F(HomeTest, TheRunningAppsOwnNewEntryIsReplacedByAnotherCatalogueEntry) {
    struct Case {
        const char* name;
        int catalogueSize; // entries before the two fixed ones
        int ownIndex;
    } cases[] = {{"three entries, own in the middle", 3, 1},
                 {"three entries, own last", 3, 2},
                 {"five entries, own first", 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> drawn;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(seed);
            Director::getInstance()->reset();
            std::vector<AppItem*> catalogue;
            for (int i = 0; i < c.catalogueSize; ++i)
                catalogue.push_back(i == c.ownIndex ? own()
                                                    : item("12" + to_str(i), "Games", "com.app" + to_str(i)));
            AppItem* mine = catalogue[size_t(c.ownIndex)];
            fill(catalogue);
            AppItemList rest = apps();
            rest.erase(rest.begin() + c.ownIndex);
            cacheIcons();
            seedRandom(seed);
            PlayScene* home = start();
            settle();

            EXPECT_EQ(apps(), rest) << "only the running app's entry is gone";
            std::string featured = featuredAppId(home);
            ASSERT_FALSE(featured.empty());
            EXPECT_NE(featured, mine->appId);
            EXPECT_TRUE(featured != "000000000" && featured != "000000001") << "never a fixed entry";
            for (AppItem* a : apps())
                EXPECT_EQ(a->category == "New", a->appId == featured) << a->appId;
            drawn.insert(featured);
        }
        EXPECT_EQ(drawn.size(), size_t(c.catalogueSize - 1)) << "every other catalogue entry can be drawn";
    }
}

TEST_F(HomeTest, BackHomeAfterAReplacementFeaturesTheSameAppWithoutANewDraw) {
    fill({item("130", "Games", "com.a"), own(), item("132", "Games", "com.c")});
    cacheIcons();
    seedRandom(7);
    PlayScene* home = start();
    settle();
    std::string first = featuredAppId(home);
    AppItemList after = apps();
    for (uint32_t seed : {1u, 2u, 3u}) {
        Director::getInstance()->reset();
        seedRandom(seed);
        home = start();
        settle();
        EXPECT_EQ(featuredAppId(home), first);
        EXPECT_EQ(apps(), after);
    }
}

TEST_F(HomeTest, WithFewerThanFiveEntriesTheRunningAppItselfIsFeaturedAndStillRemoved) {
    struct Case {
        int catalogueSize; // entries before the two fixed ones
        int ownIndex;
    } cases[] = {{1, 0}, {2, 0}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalogueSize * 10 + c.ownIndex);
        Director::getInstance()->reset();
        std::vector<AppItem*> catalogue;
        for (int i = 0; i < c.catalogueSize; ++i)
            catalogue.push_back(i == c.ownIndex ? own("140") : item("14" + to_str(i + 1), "Games", "com.a"));
        fill(catalogue);
        AppItemList rest = apps();
        rest.erase(rest.begin() + c.ownIndex);
        cacheIcons();
        PlayScene* home = start();
        settle();
        EXPECT_EQ(featuredAppId(home), "140");
        EXPECT_EQ(apps(), rest);
        for (AppItem* a : apps())
            EXPECT_NE(a->category, "New") << a->appId;
    }
}

TEST_F(HomeTest, NoNewEntryStopsTheHandlerAndNothingIsFeatured) {
    fill({item("150", "Games", "com.a"), item("151", "Learning", "com.b")});
    cacheIcons();
    PlayScene* home = start();
    settle();
    // A "New" entry of the running app arriving now is no longer looked at.
    apps().insert(apps().begin(), own("152"));
    cacheIcons();
    AppItemList now = apps();
    settle();
    frames(90);
    EXPECT_EQ(apps(), now);
    EXPECT_EQ(featuredAppId(home), "");
    EXPECT_FALSE(home->getShelf()->isVisible());
}

TEST_F(HomeTest, TheHandlerStopsAfterItsFirstRunOverANonEmptyList) {
    fill({item("160", "New", "com.a"), item("161", "Games", "com.b")});
    PlayScene* home = start();
    settle();
    apps().insert(apps().begin(), own("162"));
    AppItemList now = apps();
    frames(5);
    EXPECT_EQ(apps(), now) << "the running app's entry arriving later stays";
    EXPECT_NE(home, nullptr);
}

TEST_F(HomeTest, OfflineWithoutACachedIconTheShelfStaysHidden) {
    fill({item("170", "New", "com.a"), item("171", "Games", "com.b")});
    PlayScene* home = start();
    Vec2 adAt = home->getAdButton()->getPosition();
    settle();
    frames(150);
    EXPECT_FALSE(home->getShelf()->isVisible());
    EXPECT_EQ(featuredAppId(home), "");
    EXPECT_EQ(home->getAdButton()->getPosition(), adAt) << "the ad button rises only with the shelf";
}

TEST_F(HomeTest, WithTheFeaturedIconInPlaceTheShelfAndTheAdButtonRise) {
    fill({item("180", "New", "com.a"), item("181", "Games", "com.b")});
    cacheIcons();
    PlayScene* home = start();
    Node* shelf = home->getShelf();
    Node* ad = home->getAdButton();
    Vec2 shelfAt = shelf->getPosition(), adAt = ad->getPosition();
    settle(); // the entrance starts with the icon on the button
    EXPECT_TRUE(home->getFeaturedButton()->isVisible());
    EXPECT_FALSE(shelf->isVisible());
    frames(70); // 0.5 s wait, then 0.5 s up
    EXPECT_TRUE(shelf->isVisible());
    EXPECT_FLOAT_EQ(shelf->getPositionY(), shelfAt.y + shelf->getContentSize().height);
    EXPECT_FLOAT_EQ(shelf->getPositionX(), shelfAt.x);
    EXPECT_FLOAT_EQ(ad->getPositionY(), adAt.y) << "the ad button waits 1.5 s";
    frames(60);
    EXPECT_FLOAT_EQ(ad->getPositionY(), adAt.y + ad->getContentSize().height);
    // The featured button keeps pulsing between 0.75 and 0.85.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        lowest = std::min(lowest, home->getFeaturedButton()->getScale());
        highest = std::max(highest, home->getFeaturedButton()->getScale());
    }
    EXPECT_NEAR(lowest, 0.75f, 0.01f);
    EXPECT_NEAR(highest, 0.85f, 0.01f);
}

TEST_F(HomeTest, AFeaturedIconOfAnySizeIsDrawnInsideTheTemplateAndThePlayButtonStillTakesItsTaps) {
    for (int side : {1024, 16}) {
        SCOPED_TRACE(side);
        Director::getInstance()->reset();
        fill({item("big", "New", "com.maker.big")});
        // A fully transparent picture: before fitting, its button covered the whole screen.
        std::vector<uint8_t> clear(size_t(side) * size_t(side) * 4, 0);
        Image icon;
        ASSERT_TRUE(icon.initWithRawData(side, side, clear.data()));
        ASSERT_TRUE(icon.saveToFile(writableDir() + "big.png"));
        PlayScene* home = start();
        ui::Button* featured = home->getFeaturedButton();
        const Size templateSize = featured->getContentSize();
        settle();
        frames(90); // the shelf is up
        ASSERT_EQ(featuredAppId(home), "big");
        EXPECT_EQ(featured->getContentSize().width, templateSize.width);
        EXPECT_EQ(featured->getContentSize().height, templateSize.height);
        EXPECT_TRUE(featured->areImagesFitted());
        tap(home->getPlayButton());
        EXPECT_NE(expectSlideFromTopTo<XyloScene>(), nullptr);
    }
}
