// The our-apps screen on the real engine and content: the grid built from the real templates
// (headings, five apps to a row, the container's size), the margins, and the way back home.
#include "support/ToyFixture.h"

#include "engine/scene/Label.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "extras/OurAppsScene.h"
#include "navigation/PlayScene.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace eng;
using namespace toytest;

namespace {

std::string textOf(Node* node) {
    if (auto* label = dynamic_cast<Label*>(node)) return label->getString();
    if (auto* text = dynamic_cast<ui::Text*>(node)) return text->getString();
    return "?";
}

// One heading or item of the screen's content, as placed.
struct Placed {
    bool heading;
    std::string title;
    Vec2 at;
};

// What the grid should hold, worked out from the templates' measured sizes.
struct Expected {
    float width = 0, height = 0; // the container
    std::vector<Placed> placed;
};

class OurAppsTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        RefPtr<Node> category(SceneReader::createNodeWithFile("AppCategoryNode.csb"));
        RefPtr<Node> cell(SceneReader::createNodeWithFile("AppItemNode.csb"));
        ASSERT_TRUE(category && cell);
        cat_ = category->findDescendant("bar")->getContentSize();
        cell_ = cell->findDescendant("bookmark")->getContentSize();
        ASSERT_GT(cat_.width, 176);
        ASSERT_GT(cell_.height, 0);
    }

    // Apps named "<category> <i>" for the given number per category name.
    void fill(const std::vector<std::pair<std::string, int>>& groups) {
        int id = 0;
        for (const auto& [category, n] : groups)
            for (int i = 0; i < n; ++i) {
                AppItem* a = item(std::to_string(900 + id++), category, "com.maker.x");
                a->name = category + " " + std::to_string(i);
                app().promotedApps->push_back(a);
            }
    }

    // The layout rule, over the categories in display order.
    Expected expected(float hm, float vm) const {
        Expected e;
        const float W = cat_.width - 176 + 2 * hm, pitch = W / 5, inset = (pitch - cell_.width) / 2;
        const float h = cat_.height, bh = cell_.height;
        std::vector<std::vector<std::string>> groups;
        float H = 0;
        for (const std::string& category : OurAppsScene::categories()) {
            std::vector<std::string> names;
            for (AppItem* a : *app().promotedApps)
                if (a->category == category) names.push_back(a->name);
            if (!names.empty()) H += h + bh * std::ceil(float(names.size()) / 5);
            groups.push_back(names);
        }
        float y = H + vm - 40;
        for (size_t c = 0; c < groups.size(); ++c) {
            if (groups[c].empty()) continue;
            e.placed.push_back({true, OurAppsScene::categories()[c], {W / 2, y}});
            y -= h;
            for (size_t i = 0; i < groups[c].size(); ++i) {
                if (i > 0 && i % 5 == 0) y -= bh;
                e.placed.push_back({false, groups[c][i], {88 + inset + float(i % 5) * pitch, y - h}});
            }
            y -= bh;
        }
        e.width = W;
        e.height = H + vm;
        return e;
    }

    // A reset drops the completions already queued: let the icon fetches finish first.
    static void restart() {
        waitForDownloads();
        Director::getInstance()->reset();
    }

    OurAppsScene* start() {
        run(OurAppsScene::createScene());
        OurAppsScene* s = screen<OurAppsScene>();
        EXPECT_NE(s, nullptr);
        return s;
    }

    static std::vector<Placed> placed(OurAppsScene* s) {
        std::vector<Placed> out;
        for (Node* n : s->getContent()->getChildren()) {
            bool isItem = n->findDescendant("btnApp") != nullptr;
            out.push_back({!isItem, textOf(n->findDescendant("txtTitle")), n->getPosition()});
        }
        return out;
    }

    void expectLayout(OurAppsScene* s, const Expected& e) {
        ASSERT_NE(s, nullptr);
        Size inner = s->getScroll()->getInnerContainerSize();
        EXPECT_FLOAT_EQ(inner.width, e.width);
        EXPECT_FLOAT_EQ(inner.height, e.height);
        std::vector<Placed> got = placed(s);
        ASSERT_EQ(got.size(), e.placed.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(e.placed[i].title);
            EXPECT_EQ(got[i].heading, e.placed[i].heading);
            EXPECT_EQ(got[i].title, e.placed[i].title);
            EXPECT_NEAR(got[i].at.x, e.placed[i].at.x, 1e-3f);
            EXPECT_NEAR(got[i].at.y, e.placed[i].at.y, 1e-3f);
        }
    }

    Size cat_, cell_;
};

TEST_F(OurAppsTest, SixNewAppsMakeARowOfFiveThenOne) {
    fill({{"New", 6}});
    OurAppsScene* s = start();
    Expected e = expected(0, 0);
    expectLayout(s, e);
    // The rule spelt out for this case, so that the model above cannot drift from it.
    const float W = cat_.width - 176, h = cat_.height, bh = cell_.height;
    EXPECT_FLOAT_EQ(e.height, h + 2 * bh);
    ASSERT_EQ(e.placed.size(), 7u);
    EXPECT_EQ(e.placed[0].at, Vec2(W / 2, h + 2 * bh - 40));
    for (int c = 0; c < 5; ++c) {
        EXPECT_FLOAT_EQ(e.placed[size_t(1 + c)].at.x, 88 + (W / 5 - cell_.width) / 2 + float(c) * W / 5);
        EXPECT_FLOAT_EQ(e.placed[size_t(1 + c)].at.y, 2 * bh - 40 - h);
    }
    EXPECT_EQ(e.placed[6].at, Vec2(e.placed[1].at.x, bh - 40 - h));
}

TEST_F(OurAppsTest, FiveSixAndElevenAppsMakeOneTwoAndThreeRowsThatFitTheContainer) {
    struct Case {
        int apps;
        int rows;
    } cases[] = {{5, 1}, {6, 2}, {11, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apps);
        restart();
        app().promotedApps->clear();
        fill({{"For Toddlers", c.apps}});
        OurAppsScene* s = start();
        Expected e = expected(0, 0);
        expectLayout(s, e);
        EXPECT_FLOAT_EQ(e.height, cat_.height + float(c.rows) * cell_.height);
        std::vector<Placed> got = placed(s);
        std::set<float> rows;
        float lowest = 1e9f;
        for (const Placed& p : got)
            if (!p.heading) {
                rows.insert(p.at.y);
                lowest = std::min(lowest, p.at.y);
            }
        EXPECT_EQ(rows.size(), size_t(c.rows));
        EXPECT_GE(lowest, 0) << "the last row lies inside the container";
        EXPECT_LE(got[0].at.y + cat_.height / 2, e.height) << "and so does the heading";
    }
}

TEST_F(OurAppsTest, EmptyCategoriesTakeNoSpaceAndUnknownOnesAreNotShown) {
    fill({{"Games", 2}, {"Extras", 2}, {"new", 1}, {"", 1}, {"For Preschoolers", 3}, {"Fun for all ", 1}});
    OurAppsScene* s = start();
    Expected e = expected(0, 0);
    expectLayout(s, e);
    std::vector<Placed> got = placed(s);
    ASSERT_EQ(got.size(), 7u) << "two headings and five apps";
    EXPECT_EQ(got[0].title, "For Preschoolers");
    EXPECT_EQ(got[4].title, "Extras");
    EXPECT_FLOAT_EQ(got[4].at.y, got[0].at.y - cat_.height - cell_.height) << "right below the first group";
    EXPECT_FLOAT_EQ(e.height, 2 * (cat_.height + cell_.height));
}

TEST_F(OurAppsTest, AnEmptyListShowsNothingInAContainerOfWidthWAndHeightVm) {
    setFitting(0, 64, 0.83333f);
    OurAppsScene* s = start();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->getContent()->getChildren().empty());
    EXPECT_EQ(s->getScroll()->getInnerContainerSize(), Size(cat_.width - 176, 64));
}

TEST_F(OurAppsTest, WithoutListedAppsAPictureAndASentenceForGrownUpsShowAndWithAppsTheyHide) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> apps;
        bool emptyState;
    } cases[] = {{"no catalogue", {}, true},
                 {"only unknown categories", {{"Games", 2}}, true},
                 {"one app listed", {{"Extras", 1}}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        app().promotedApps->clear();
        fill(c.apps);
        OurAppsScene* s = start();
        ASSERT_NE(s, nullptr);
        Node* empty = s->getEmptyState();
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->isVisible(), c.emptyState);
        if (!c.emptyState) continue;
        EXPECT_FALSE(textOf(empty->findDescendant("empty_text")).empty());
        // The picture sits in the middle of the page, under the title bar, at every shape.
        Vec2 picture = centreOf(empty->findDescendant("empty_picture"));
        EXPECT_GT(picture.x, 300);
        EXPECT_LT(picture.x, 660);
        EXPECT_GT(picture.y, 200);
        EXPECT_LT(picture.y, 500);
    }
}

TEST_F(OurAppsTest, MarginsWidenTheGridAndTheScrollView) {
    RefPtr<Node> file(SceneReader::createNodeWithFile("OurAppsScene.csb"));
    ASSERT_TRUE(file);
    Node* fileScroll = file->findDescendant("appsScroll");
    ASSERT_NE(fileScroll, nullptr);
    fill({{"New", 7}, {"Get creative", 2}});
    struct Case {
        float hm, vm, scale;
    } cases[] = {{88, 0, 0.84507f}, {0, 64, 0.83333f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hm);
        restart();
        setFitting(c.hm, c.vm, c.scale);
        OurAppsScene* s = start();
        expectLayout(s, expected(c.hm, c.vm));
        EXPECT_FLOAT_EQ(s->getScroll()->getInnerContainerSize().width, cat_.width - 176 + 2 * c.hm);
        EXPECT_EQ(s->getScroll()->getContentSize(), Size(fileScroll->getContentSize().width + 2 * c.hm,
                                                         fileScroll->getContentSize().height + 2 * c.vm));
        EXPECT_EQ(s->getScroll()->getPosition(), fileScroll->getPosition() - Vec2(c.hm, c.vm));
    }
}

TEST_F(OurAppsTest, ExitButtonAndBackKeyGoHomeFromTheBottom) {
    struct Case {
        const char* name;
        bool key;
    } cases[] = {{"back key", true}, {"exit button", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        OurAppsScene* s = start();
        ASSERT_NE(s, nullptr);
        if (c.key)
            keyReleased(KeyCode::KEY_BACK);
        else
            tap(s->findDescendant("btnExit"));
        EXPECT_NE(expectSlideFromBottomTo<PlayScene>(), nullptr);
    }
}

} // namespace
