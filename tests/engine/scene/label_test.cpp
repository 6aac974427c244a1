// Labels rendered with FreeType from the installed Liberation fonts.
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <climits>

using namespace eng;

namespace {

// Bounding box of the pixels with any ink, in texture rows (0 = top).
struct Ink {
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1, count = 0;
};
Ink inkOf(const Texture2D* t) {
    Ink ink;
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x)
            if (t->pixels()[size_t(y * t->width() + x) * 4 + 3] > 0) {
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override {
        Font::setFileResolver(nullptr);
        Director::getInstance()->reset();
    }
};

TEST_F(LabelTest, LoadingTextRendersInk) {
    Label* l = Label::createWithTTF("Loading...", "Arial", 20);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->getFontFile().ends_with("LiberationSans-Regular.ttf")) << l->getFontFile();
    EXPECT_GT(l->getContentSize().width, 50);
    EXPECT_GT(l->getContentSize().height, 15);
    l->setTextColor(Color4B::BLACK);
    Texture2D* t = l->getTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), int(l->getContentSize().width));
    EXPECT_EQ(t->height(), int(l->getContentSize().height));
    Ink ink = inkOf(t);
    EXPECT_GT(ink.count, 100);
    EXPECT_LT(ink.minX, 3) << "left-aligned text starts at the left";
    // Black premultiplied: colour channels stay 0 wherever there is ink.
    for (size_t i = 0; i < t->pixels().size(); i += 4)
        ASSERT_EQ(t->pixels()[i], 0);

    // Drawn as one quad over the content, inside a running scene.
    Scene* s = Scene::create();
    s->addChild(l);
    Director::getInstance()->runWithScene(s);
    CountingRenderer r;
    Director::getInstance()->drawScene(r);
    EXPECT_EQ(r.quads, 1u);
}

TEST_F(LabelTest, SizeGrowsWithTheFontSize) {
    Size previous;
    for (float size : {10.0f, 20.0f, 40.0f, 80.0f}) {
        SCOPED_TRACE(size);
        Size s = Label::createWithTTF("Loading...", "Arial", size)->getContentSize();
        EXPECT_GT(s.width, previous.width);
        EXPECT_GT(s.height, previous.height);
        previous = s;
    }
}

TEST_F(LabelTest, TextChangesReRenderAndAlignmentPlacesInk) {
    Label* l = Label::createWithTTF("Hi", "Arial", 20);
    Texture2D* first = l->getTexture();
    EXPECT_EQ(l->getTexture(), first) << "nothing changed, nothing rendered";
    float narrow = l->getContentSize().width;
    l->setString("Hello there");
    EXPECT_GT(l->getContentSize().width, narrow) << "measured at once";
    EXPECT_NE(l->getTexture(), first);
    l->setString("");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    EXPECT_EQ(l->getTexture(), nullptr);

    // In a 200 x 80 box: ink at the named side.
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        bool left, top; // ink near the left / top edge, else near the right / bottom
    };
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, true, true},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, false, false},
        {TextHAlignment::LEFT, TextVAlignment::BOTTOM, true, false},
    };
    l->setString("Menu");
    l->setDimensions(200, 80);
    EXPECT_EQ(l->getContentSize(), Size(200, 80));
    for (const Case& c : cases) {
        l->setAlignment(c.h, c.v);
        Ink ink = inkOf(l->getTexture());
        EXPECT_EQ(ink.minX < 20, c.left);
        EXPECT_EQ(ink.maxX > 180, !c.left);
        EXPECT_EQ(ink.minY < 20, c.top);
        EXPECT_EQ(ink.maxY > 60, !c.top);
    }
    l->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    Ink centred = inkOf(l->getTexture());
    EXPECT_NEAR((centred.minX + centred.maxX) / 2.0, 100, 4);
    EXPECT_NEAR((centred.minY + centred.maxY) / 2.0, 40, 6);
}

TEST_F(LabelTest, LinesBreakAndWrap) {
    float one = Label::createWithTTF("Line", "Arial", 20)->getContentSize().height;
    Label* two = Label::createWithTTF("Line\nLine", "Arial", 20);
    EXPECT_EQ(two->getLineCount(), 2u);
    EXPECT_NEAR(two->getContentSize().height, 2 * one, 2);
    Label* wrapped = Label::createWithTTF("For Toddlers and Preschoolers", "Arial", 20, Size(120, 0));
    EXPECT_GE(wrapped->getLineCount(), 2u);
    EXPECT_EQ(wrapped->getContentSize().width, 120);
    EXPECT_GT(inkOf(wrapped->getTexture()).maxX, 0);
    EXPECT_LE(inkOf(wrapped->getTexture()).maxX, 120);
}

TEST_F(LabelTest, TextWidgetFollowsItsLabel) {
    ui::Text* t = ui::Text::create("New", "Arial", 20);
    EXPECT_EQ(t->getContentSize(), t->getLabel()->getContentSize());
    float before = t->getContentSize().width;
    t->setString("For Preschoolers");
    EXPECT_GT(t->getContentSize().width, before);
    EXPECT_EQ(t->getContentSize(), t->getLabel()->getContentSize());
    t->setTextAreaSize({300, 60});
    EXPECT_EQ(t->getContentSize(), Size(300, 60));
    EXPECT_FALSE(t->isTouchEnabled());
}

TEST_F(LabelTest, FontNamesResolveToFiles) {
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"Arial", "LiberationSans-Regular.ttf"},           {"", "LiberationSans-Regular.ttf"},
        {"Comic Something", "LiberationSans-Regular.ttf"}, {"Arial Bold", "LiberationSans-Bold.ttf"},
        {"missing.ttf", "LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Font::resolveFile(c.name).ends_with(c.file))
            << c.name << " -> " << Font::resolveFile(c.name);

    // A font file found next to the resources is used as it is.
    std::string mono = Font::resolveFile("Arial");
    mono.replace(mono.find("LiberationSans-Regular"), 22, "LiberationMono-Regular");
    Font::setFileResolver([&](const std::string& n) { return n == "ours.ttf" ? mono : std::string(); });
    Label* l = Label::createWithTTF("iiii", "ours.ttf", 20);
    EXPECT_EQ(l->getFontFile(), mono);
    // Monospace: four narrow letters take as much room as four wide ones.
    EXPECT_NEAR(l->getContentSize().width,
                Label::createWithTTF("MMMM", "ours.ttf", 20)->getContentSize().width, 1);
}

} // namespace
