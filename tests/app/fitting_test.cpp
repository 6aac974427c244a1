#include "app/AppShell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ScreenFitting, WorkedValues) {
    struct Case {
        float w, h, fitScale, hm, vm;
    } cases[] = {
        {960, 640, 1, 0, 0},           {1280, 800, 0.9375f, 35.5f, 0},    {800, 480, 0.9f, 56.8f, 0},
        {1920, 1080, 0.84507f, 88, 0}, // 1.7778 capped to 1.775
        {2160, 1080, 0.84507f, 88, 0}, {1024, 768, 0.88889f, 0, 42.667f}, {1280, 1024, 0.83333f, 0, 64},
        {3000, 1000, 0.84507f, 88, 0}, // any ratio above the cap gives the cap's values
    };
    for (const auto& c : cases) {
        auto f = AppShell::computeFitting(c.w, c.h, 1.0f);
        EXPECT_NEAR(f.fitScale, c.fitScale, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(f.horizontalMargin, c.hm, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(f.verticalMargin, c.vm, 1e-3) << c.w << "x" << c.h;
        EXPECT_TRUE(f.horizontalMargin == 0 || f.verticalMargin == 0) << "only one margin is ever non-zero";
    }
}

TEST(ScreenFitting, DegenerateFramesAndTheScaleFactor) {
    auto none = AppShell::computeFitting(0, 0, 1.0f); // 0 / 0: no valid ratio
    EXPECT_EQ(none.fitScale, 1);
    EXPECT_EQ(none.horizontalMargin, 0);
    EXPECT_EQ(none.verticalMargin, 0);
    auto flat = AppShell::computeFitting(800, 0, 1.0f); // infinite ratio, capped
    EXPECT_NEAR(flat.fitScale, 1.5f / 1.775f, 1e-6);
    EXPECT_NEAR(flat.horizontalMargin, 88, 1e-3);
    // The frame is multiplied by the scale factor and rounded up before the ratio is taken.
    auto scaled = AppShell::computeFitting(639.6f, 426.4f, 1.0f); // ceil -> 640 x 427
    EXPECT_NEAR(scaled.fitScale, (640.0f / 427.0f) / 1.5f, 1e-6);
}

TEST(ScreenFitting, StoreFlavoursWithoutTheCatalogue) {
    for (const char* f : {"apptutti", "amazon", "slideme"})
        EXPECT_TRUE(AppShell::isStoreWithoutCatalogue(f)) << f;
    for (const char* f : {"", "google", "Amazon", "amazon ", "slideme2"})
        EXPECT_FALSE(AppShell::isStoreWithoutCatalogue(f)) << f;
}
