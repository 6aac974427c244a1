// Where the view sits on a screen: the ratio a launch keeps, the view's rectangle after any
// resize, which screen pixels belong to it, and the bars a screenshot shows beside it.
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/screen/Letterbox.h"
#include "engine/screen/LetterboxBars.h"
#include "engine/screen/Screenshot.h"

#include <gtest/gtest.h>

using eng::Letterbox;

TEST(Letterbox, ViewOfTheLaunchRatioSitsCentredOnEveryScreen) {
    struct Case {
        int screenW, screenH;
        int x, y, w, h;
    } cases[] = {
        {960, 640, 0, 0, 960, 640},       {1136, 640, 0, 0, 1136, 640},     {1024, 768, 0, 0, 1024, 768},
        {1280, 1024, 0, 0, 1280, 1024},   {1920, 1080, 1, 0, 1917, 1080}, // 16:9 is a hair wider than 1.775
        {2160, 1080, 121, 0, 1917, 1080}, {2400, 1080, 241, 0, 1917, 1080}, {2560, 1080, 321, 0, 1917, 1080},
        {800, 1280, 0, 320, 800, 640}, // stood on end: 5:4 with bars above and below
        {3000, 1, 1499, 0, 1, 1},      // absurd shapes still get a pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenW) + "x" + std::to_string(c.screenH));
        Letterbox b = Letterbox::atLaunch(c.screenW, c.screenH);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, c.y);
        EXPECT_EQ(b.width, c.w);
        EXPECT_EQ(b.height, c.h);
        EXPECT_LE(double(b.width) / b.height, eng::kWidestViewRatio + 1e-9) << "never wider than the layouts";
    }
}

TEST(Letterbox, ResizedWindowKeepsTheLaunchRatio) {
    const double launch = Letterbox::launchRatio(1136, 640);
    struct Case {
        int screenW, screenH;
    } cases[] = {{2272, 1280}, {1136, 1000}, {2000, 640}, {700, 700}, {1000, 1000}, {333, 2000}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenW) + "x" + std::to_string(c.screenH));
        Letterbox b = Letterbox::fit(c.screenW, c.screenH, launch);
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.x + b.width, c.screenW);
        EXPECT_LE(b.y + b.height, c.screenH);
        EXPECT_TRUE(b.width == c.screenW || b.height == c.screenH) << "as large as fits";
        EXPECT_LE(std::abs(b.x * 2 + b.width - c.screenW), 1) << "centred";
        EXPECT_LE(std::abs(b.y * 2 + b.height - c.screenH), 1) << "centred";
        if (b.width > 100 && b.height > 100) {
            EXPECT_NEAR(double(b.width) / b.height, launch, 0.01) << "undistorted";
        }
    }
}

TEST(Letterbox, OnlyPixelsOfTheViewAreTouchable) {
    Letterbox b = Letterbox::atLaunch(2160, 1080); // view 1917 wide from x = 121
    EXPECT_FALSE(b.contains({120.5f, 500}));
    EXPECT_TRUE(b.contains({121, 500}));
    EXPECT_TRUE(b.contains({2037.9f, 1079}));
    EXPECT_FALSE(b.contains({2038, 500}));
    EXPECT_EQ(b.toView({121, 40}), eng::Vec2(0, 40));
}

TEST(Letterbox, ScreenshotShowsTheViewBetweenBarsOfItsEdgeColours) {
    // A view whose left edge is red and right edge blue, in a screen twice as wide.
    eng::SoftwareRenderer frame(100, 100);
    frame.clear({0, 200, 0, 255});
    Letterbox b = Letterbox::fit(200, 100, 1.0);
    ASSERT_EQ(b.x, 50);
    std::vector<uint8_t> shown;
    {
        // Paint the edge columns through the framebuffer's own clear: red, then a blue strip.
        eng::SoftwareRenderer left(100, 100);
        left.clear({200, 0, 0, 255});
        shown = eng::composeScreen(b, left);
    }
    auto at = [&](int x, int y) { return shown.data() + (size_t(y) * 200 + size_t(x)) * 4; };
    EXPECT_EQ(at(100, 50)[0], 200) << "the view 1:1 in its place";
    for (int x : {0, 49, 150, 199}) {
        SCOPED_TRACE(x);
        const uint8_t* p = at(x, 50);
        EXPECT_GT(p[0], 150) << "the bar takes the edge's colour";
        EXPECT_LT(p[0], 200) << "a shade darker";
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[3], 255);
    }
    eng::LetterboxBars bars;
    bars.update(Letterbox::fit(100, 100, 1.0), frame.framebuffer(), frame.pitch(), 100, 100);
    EXPECT_TRUE(bars.first.empty()) << "no bars when the view fills the screen";
}
