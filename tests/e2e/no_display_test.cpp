// Without a display to show it, the windowed program says so and ends with code 1 at once; before,
// SDL fell back to a driver that draws into memory and the toy ran invisibly until killed. Only
// --headless runs without a window, whatever the environment.
#include "e2e/ProgramRun.h"
#include "e2e/TempFolder.h"
#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace e2e;

namespace {

const std::string kLauncher = MT_BINARY_DIR "/music-toy";

// A display number nobody serves (no socket; its TCP port on loopback is closed).
std::string deadDisplay() {
    for (int n = 917; n < 1000; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
    return ":999";
}

TEST(NoDisplay, AWindowedRunWithNothingToShowItEndsWithCode1) {
    TempFolder folder("mt-e2e-nodisplay");
    std::filesystem::create_directories(folder.file("fb"));
    testsupport::Xvfb xvfb;
    std::string why;
    const bool haveX = xvfb.start(folder.file("fb"), 1024, 768, why);
    // XDG_RUNTIME_DIR holds no Wayland socket either.
    const std::map<std::string, std::string> base = {{"HOME", folder.path()},
                                                     {"XDG_DATA_HOME", folder.file("data")},
                                                     {"XDG_RUNTIME_DIR", folder.path()},
                                                     {"WAYLAND_DISPLAY", ""},
                                                     {"SDL_AUDIODRIVER", "dummy"}};
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
    };
    std::vector<Case> cases = {{"DISPLAY unset", {{"DISPLAY", ""}}},
                               {"a dead DISPLAY", {{"DISPLAY", deadDisplay()}}},
                               {"offscreen asked for", {{"DISPLAY", ""}, {"SDL_VIDEODRIVER", "offscreen"}}}};
    if (haveX)
        cases.push_back({"dummy asked for beside a display",
                         {{"DISPLAY", xvfb.display()}, {"SDL_VIDEODRIVER", "dummy"}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> env = base;
        for (const auto& [name, value] : c.env)
            env[name] = value;
        ProgramResult run = runProgram(kLauncher, {}, env, std::chrono::seconds(20));
        ASSERT_TRUE(run.started) << run.startError;
        EXPECT_FALSE(run.timedOut) << "ran invisibly until killed";
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("music-toy: cannot open the window: no display to show the window on"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
    }
    // --headless asked for no window: it runs in the same environment.
    std::map<std::string, std::string> env = base;
    env["DISPLAY"] = "";
    ProgramResult headless =
        runProgram(kLauncher, {"--headless", "--frames", "30"}, env, std::chrono::seconds(120));
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
}

} // namespace
