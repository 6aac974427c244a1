// The loading scene's first frame reaches the screen before its loading pass runs: a shot at
// time 0 shows the splash and the "Loading..." label, and the loading pass still runs once,
// in the first frame, before the home screen comes.
#include "e2e/ProgramRun.h"
#include "e2e/ScreenImages.h"
#include "e2e/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace e2e;

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(FirstFrame, ShowsTheSplashAndTheLabelBeforeTheLoadingRuns) {
    TempFolder folder("mt-e2e-first");
    std::ofstream(folder.file("first.txt")) << "at 0 shot first\nat 0.5 shot later\nend\n";
    // 960 x 640: the design area one to one, so the splash's pixels can be compared directly.
    ProgramResult run = runProgram(MT_BINARY_DIR "/music-toy",
                                   {"--headless", "--size", "960x640", "--script", folder.file("first.txt"),
                                    "--screenshots", folder.path(), "--verbose"},
                                   {{"HOME", folder.path()}, {"XDG_DATA_HOME", folder.file("data")}});
    ASSERT_TRUE(run.started) << run.startError;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(count(run.out + run.err, "note62.png"), 1u)
        << "the loading pass runs once (the debug log says)";
    EXPECT_NE(run.out.find("host: screen Play"), std::string::npos) << run.out;

    Shot first, later, splash;
    ASSERT_TRUE(first.load(folder.file("first.png"))) << first.error();
    ASSERT_TRUE(later.load(folder.file("later.png"))) << later.error();
    ASSERT_TRUE(splash.load(MT_BINARY_DIR "/resources/res/splash.jpg")) << splash.error();
    ASSERT_EQ(first.width(), 960);

    // The splash is drawn from (-88, -64): screen pixel (x, y) shows its pixel (x + 88, y + 64).
    long differing = 0, sampled = 0;
    for (int y = 0; y < 520; y += 8)
        for (int x = 0; x < 960; x += 8) {
            const uint8_t *shown = first.at(x, y), *art = splash.at(x + 88, y + 64);
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int(shown[c]) - int(art[c])));
            differing += most > 24;
            ++sampled;
        }
    EXPECT_LT(differing, sampled / 50) << "the first frame shows the splash";
    EXPECT_GT(changedShare(first, later, {0, 0, 960, 640}), 0.3) << "and the home screen comes after it";

    // "Loading..." in black at the bottom-left corner: dark pixels there, none in the splash.
    auto darkIn = [](const Shot& s, PixelRect r) {
        return centroidOf(s, r, [](int red, int green, int blue) { return red + green + blue < 120; }).count;
    };
    const PixelRect label{0, 600, 160, 640};
    EXPECT_GT(darkIn(first, label), 40) << "the label's letters";
    EXPECT_EQ(
        centroidOf(splash, {88, 664, 248, 704}, [](int r, int g, int b) { return r + g + b < 120; }).count, 0)
        << "the splash itself has none there";
}

} // namespace
