// The real program in a real window (SDL on an Xvfb of the test's own), resized by the test the
// way a user drags a window's corner: the picture keeps the launch ratio, drawn afresh at the new
// size between calm bars, exactly as a program started at that size draws it; a click on a drawn
// bar plays that bar's note. Input goes through the X server (xdotool), the screen is read from
// the X server's own framebuffer file.
#include "e2e/MixAnalysis.h"
#include "e2e/ProgramRun.h"
#include "e2e/ScreenImages.h"
#include "e2e/TempFolder.h"
#include "engine/screen/Letterbox.h"
#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace e2e;

namespace {

const std::string kLauncher = MT_BINARY_DIR "/music-toy";
const std::string kXdotool = "/usr/bin/xdotool";
constexpr int kScreenW = 2400, kScreenH = 1600;
// Launched at 1136 x 640 (1.775:1), then made 2272 x 1500: a view of twice the size, 2272 x 1280,
// with bars of 110 pixels above and below.
constexpr int kWindowW = 2272, kWindowH = 1500;
constexpr double kBar4X = 564, kTouchY = 200, kBar4Hz = 698.46; // XyloScene.csb: bar 4 is F5

// Share of the view's pixels that differ clearly from the reference shot.
double differsFrom(const testsupport::ScreenFile& screen, const eng::Letterbox& box, const Shot& ref) {
    long changed = 0, total = 0;
    for (int y = 0; y < box.height; y += 4)
        for (int x = 0; x < box.width; x += 4) {
            std::array<int, 3> c = screen.rgb(box.x + x, box.y + y);
            const uint8_t* r = ref.at(x, y);
            int most = 0;
            for (int k = 0; k < 3; ++k)
                most = std::max(most, std::abs(c[size_t(k)] - int(r[k])));
            changed += most > 32;
            ++total;
        }
    return double(changed) / double(total);
}

TEST(ResizedWindow, KeepsItsPictureAndAClickOnADrawnBarPlaysIt) {
    if (access(kLauncher.c_str(), X_OK) != 0) GTEST_SKIP() << "the launcher is not built";
    if (access(kXdotool.c_str(), X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    TempFolder folder("mt-e2e-window");
    std::filesystem::create_directories(folder.file("fb"));
    testsupport::Xvfb xvfb;
    std::string why;
    if (!xvfb.start(folder.file("fb"), kScreenW, kScreenH, why)) GTEST_SKIP() << why;
    const std::map<std::string, std::string> home = {{"HOME", folder.path()},
                                                     {"XDG_DATA_HOME", folder.file("data")}};

    // What a program started at the view's new size shows.
    std::ofstream(folder.file("ref.txt")) << "at 1 shot ref\nend\n";
    ProgramResult reference = runProgram(kLauncher,
                                         {"--headless", "--size", "2272x1280", "--scene", "Xylo", "--script",
                                          folder.file("ref.txt"), "--screenshots", folder.path()},
                                         home);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    Shot ref;
    ASSERT_TRUE(ref.load(folder.file("ref.png"))) << ref.error();

    std::map<std::string, std::string> env = home;
    env["DISPLAY"] = xvfb.display();
    env["SDL_AUDIODRIVER"] = "dummy"; // the mix is recorded; no sound card is needed
    ProgramResult windowed;
    std::atomic<bool> ended{false};
    std::thread program([&] {
        windowed = runProgram(
            kLauncher, {"--size", "1136x640", "--scene", "Xylo", "--audio-out", folder.file("mix.wav")}, env,
            std::chrono::seconds(240));
        ended = true;
    });
    // Each xdotool call is cut off after a few seconds: its window queries can hang while windows
    // come and go, and a busy machine must not spend the whole wait inside one call.
    auto xdo = [&](std::vector<std::string> args) {
        return runProgram(kXdotool, args, {{"DISPLAY", xvfb.display()}}, std::chrono::seconds(5));
    };
    auto isMusic = [&](const std::string& window) {
        return linesOf(xdo({"getwindowname", window}).out) == std::vector<std::string>{"Music"};
    };
    // The window named "Music": found by name, or (SDL centres it on the screen) as the window
    // under a pointer put in the middle.
    std::string id;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (id.empty() && !ended && std::chrono::steady_clock::now() < giveUp) {
        for (const std::string& line : linesOf(xdo({"search", "--name", "^Music$"}).out))
            if (id.empty() && !line.empty() && isMusic(line)) id = line;
        if (!id.empty()) break;
        xdo({"mousemove", std::to_string(kScreenW / 2), std::to_string(kScreenH / 2)});
        for (const std::string& line : linesOf(xdo({"getmouselocation", "--shell"}).out))
            if (line.rfind("WINDOW=", 0) == 0 && isMusic(line.substr(7))) id = line.substr(7);
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (id.empty()) {
        program.join();
        FAIL() << "no window appeared\n" << windowed.err;
    }
    xdo({"windowmove", id, "0", "0"});
    xdo({"windowsize", id, std::to_string(kWindowW), std::to_string(kWindowH)});

    const eng::Letterbox box =
        eng::Letterbox::fit(kWindowW, kWindowH, eng::Letterbox::launchRatio(1136, 640));
    ASSERT_EQ(box.width, 2272);
    ASSERT_EQ(box.height, 1280);
    // Loading ends and the resized picture settles: wait until the view shows the reference and
    // the bars are drawn (the X server takes the new size a little after the program does).
    testsupport::ScreenFile screen;
    double differing = 1;
    auto barsDrawn = [&] {
        for (int x : {100, 1136, 2100})
            for (int y : {box.y / 2, box.y + box.height + box.y / 2}) {
                std::array<int, 3> bar = screen.rgb(x, y);
                if (bar[0] + bar[1] + bar[2] <= 60) return false;
            }
        return true;
    };
    for (int i = 0; i < 600 && (differing > 0.02 || !barsDrawn()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (screen.load(folder.file("fb") + "/Xvfb_screen0", kScreenW, kScreenH))
            differing = differsFrom(screen, box, ref);
    }
    EXPECT_LT(differing, 0.02) << "the resized window shows the picture of that size, undistorted";

    // The bars above and below: a shade of the picture's top and bottom edges, never black.
    for (int x : {100, 1136, 2100}) {
        SCOPED_TRACE(x);
        for (auto [barY, edgeY] :
             {std::pair{box.y / 2, 0}, std::pair{box.y + box.height + box.y / 2, box.height - 1}}) {
            std::array<int, 3> bar = screen.rgb(x, barY);
            const uint8_t* edge = ref.at(x, edgeY);
            EXPECT_GT(bar[0] + bar[1] + bar[2], 60) << "not black";
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(bar[size_t(k)], edge[k] * 0.85, 48) << "channel " << k;
        }
    }

    // A click on bar 4 where it is drawn now; then the back key twice: home, and the end.
    const ScreenFit fit{box.width, box.height, 1.5 / 1.775, 88};
    const int clickX = box.x + fit.pixelX(fit.worldX(kBar4X));
    const int clickY = box.y + fit.pixelY(fit.worldY(kTouchY));
    xdo({"mousemove", "--sync", std::to_string(clickX), std::to_string(clickY)});
    xdo({"mousedown", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    xdo({"mouseup", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    xdo({"key", "Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    // Home ends on any key; a key that lands while the slide home still runs is held back, so
    // press again until the program has ended.
    for (int i = 0; i < 20 && !ended; ++i) {
        xdo({"key", "Escape"});
        for (int j = 0; j < 15 && !ended; ++j)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    program.join();
    ASSERT_FALSE(windowed.timedOut) << windowed.err;
    EXPECT_EQ(windowed.exitCode, 0) << windowed.err;

    Mix mix;
    std::string error;
    ASSERT_TRUE(readMix(folder.file("mix.wav"), mix, error)) << error;
    const std::vector<float>& mono = mix.mono;
    std::vector<double> notes = onsetTimes(mono, mix.sampleRate);
    ASSERT_EQ(notes.size(), 1u) << "one click, one note";
    std::vector<double> pitches = addedPitches(mono, mix.sampleRate, notes[0], 1, 400, 1500);
    ASSERT_EQ(pitches.size(), 1u);
    EXPECT_NEAR(pitches[0] / kBar4Hz, 1, 0.03) << "bar 4's note, F5";
}

} // namespace
