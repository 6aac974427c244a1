// The home screen fills windows of every shape: the real program, headless at a window size,
// shows art up to each edge, never the black the renderer clears to.
#include "e2e/ProgramRun.h"
#include "e2e/ScreenImages.h"
#include "e2e/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace e2e;

namespace {

// One window shape per test run. The name is also the end of the test's name, where GoogleTest
// takes only letters, digits and underscores, and no two cases may share one.
struct WindowCase {
    const char* name;
    int width, height;
};

// GoogleTest prints the parameter through this operator, so a failing run shows the case's name
// instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& o, const WindowCase& c) {
    return o << c.name;
}

class HomeEdges : public testing::TestWithParam<WindowCase> {};

// A pixel counts as clear only when red, green and blue are all below 8; alpha is not looked at.
bool isClearColour(const uint8_t* p) {
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

TEST_P(HomeEdges, EveryBorderPixelShowsArt) {
    const WindowCase& c = GetParam();
    TempFolder folder("mt-e2e-home");
    std::ofstream(folder.file("home.txt")) << "at 1.5 shot home\nend\n";
    ProgramResult run =
        runProgram(MT_BINARY_DIR "/music-toy",
                   {"--headless", "--script", folder.file("home.txt"), "--screenshots", folder.path(),
                    "--size", std::to_string(c.width) + "x" + std::to_string(c.height)},
                   {{"HOME", folder.path()}, {"XDG_DATA_HOME", folder.file("data")}});
    ASSERT_TRUE(run.started) << run.startError;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_NE(run.out.find("host: screen Play"), std::string::npos) << run.out;

    Shot home;
    ASSERT_TRUE(home.load(folder.file("home.png"))) << home.error();
    // These must stop the test on a mismatch: Shot::at checks no bounds, and the loops below run
    // to the case's own size.
    ASSERT_EQ(home.width(), c.width);
    ASSERT_EQ(home.height(), c.height);
    int emptyTop = 0, emptyBottom = 0, emptyLeft = 0, emptyRight = 0;
    for (int x = 0; x < c.width; ++x) {
        emptyTop += isClearColour(home.at(x, 0));
        emptyBottom += isClearColour(home.at(x, c.height - 1));
    }
    for (int y = 0; y < c.height; ++y) {
        emptyLeft += isClearColour(home.at(0, y));
        emptyRight += isClearColour(home.at(c.width - 1, y));
    }
    EXPECT_EQ(emptyTop, 0);
    EXPECT_EQ(emptyBottom, 0);
    EXPECT_EQ(emptyLeft, 0);
    EXPECT_EQ(emptyRight, 0);
}

// The two other shapes crop opposite sides. By ScreenFit, 1136x640 scales by max(1.183, 1),
// leaving about 541 of 640 design units in height; 1024x768 scales by max(1.067, 1.2), leaving
// about 853 of 960 in width.
INSTANTIATE_TEST_SUITE_P(Shapes, HomeEdges,
                         testing::Values(WindowCase{"design_960x640", 960, 640},
                                         WindowCase{"wide_1136x640", 1136, 640},
                                         WindowCase{"tall_1024x768", 1024, 768}),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
