// The program told to go while it plays: SIGTERM and SIGINT reach the JVM, whose shutdown asks
// the engine's loop to stop and waits while it tears down on its own thread. The run ends with
// the signal's conventional code, the recording is a complete WAV file and, in the sanitizer
// build, nothing is reported (before, exit() ran the library's destructors under the loop).
#include "e2e/ProgramRun.h"
#include "e2e/TempFolder.h"
#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace e2e;

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The RIFF size and every chunk's size add up to the file: the header was finished.
bool isCompleteWav(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF")
        return why = "no RIFF header", false;
    if (le32(b, 4) != b.size() - 8) return why = "RIFF size " + std::to_string(le32(b, 4)), false;
    size_t at = 12;
    bool sawData = false;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const size_t size = le32(b, at + 4);
        if (id == "data") sawData = size > 0;
        at += 8 + size + (size & 1);
    }
    if (at != b.size()) return why = "chunks do not add up to the file", false;
    if (!sawData) return why = "no sound recorded", false;
    return true;
}

TEST(Shutdown, SignalsEndTheRunThroughTheEngineTeardown) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        TempFolder folder("mt-e2e-shutdown");
        std::ofstream(folder.file("long.txt")) << "at 600 end\n"; // far longer than the test waits
        bool sent = false;
        ProgramResult run = runProgram(
            MT_BINARY_DIR "/music-toy",
            {"--headless", "--script", folder.file("long.txt"), "--audio-out", folder.file("mix.wav")},
            {{"HOME", folder.path()}, {"XDG_DATA_HOME", folder.file("data")}}, std::chrono::seconds(300),
            [&](pid_t pid, const ProgramResult& sofar) {
                // On the home screen the loop is running: the place where the old exit broke.
                if (!sent && sofar.out.find("host: screen Play") != std::string::npos) {
                    sent = true;
                    kill(pid, sig);
                }
            });
        ASSERT_TRUE(run.started) << run.startError;
        ASSERT_TRUE(sent) << run.out << run.err;
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 128 + sig) << run.err;
        for (const char* report :
             {"AddressSanitizer", "LeakSanitizer", "runtime error:", "did not stop in time"})
            EXPECT_EQ(run.err.find(report), std::string::npos) << run.err;
        std::string why;
        EXPECT_TRUE(isCompleteWav(folder.file("mix.wav"), why)) << why;
    }
}

// A session's logout: the X server goes away while the program is told to go (and alone). Xlib's
// answer to a lost connection used to be exit(1) on whichever thread noticed it, the main thread
// and the thread waking it at once, under the JVM's own exit: a corrupted heap and an hs_err file.
// Each run must end with its documented code (143 after SIGTERM; 1 for the display alone), its
// recording finished, no sanitizer report, no exit from inside Xlib and no JVM crash file. Twenty
// runs with the signal, as the report had it (about 17 s under ASan); MT_LOGOUT_RUNS changes that.
TEST(Shutdown, LogoutEndsCleanlyWhenTheXServerGoesAwayWithTheSignal) {
    const char* runsSetting = std::getenv("MT_LOGOUT_RUNS");
    const int runs = runsSetting ? std::max(1, std::atoi(runsSetting)) : 20;
    for (int i = 0; i <= runs; ++i) {
        const bool signalled = i < runs; // the last run: the X server alone
        SCOPED_TRACE("run " + std::to_string(i) +
                     (signalled ? ": SIGTERM and the X server" : ": the X server"));
        TempFolder folder("mt-e2e-logout");
        std::filesystem::create_directories(folder.file("fb"));
        testsupport::Xvfb xvfb;
        std::string why;
        if (!xvfb.start(folder.file("fb"), 1280, 800, why)) GTEST_SKIP() << why;
        pid_t program = 0;
        // --verbose: only then does a window's run say which screen it shows.
        ProgramResult run =
            runProgram(MT_BINARY_DIR "/music-toy", {"--verbose", "--audio-out", folder.file("mix.wav")},
                       {{"HOME", folder.path()},
                        {"XDG_DATA_HOME", folder.file("data")},
                        {"DISPLAY", xvfb.display()},
                        {"SDL_AUDIODRIVER", "dummy"}},
                       std::chrono::seconds(240), [&](pid_t pid, const ProgramResult& sofar) {
                           if (program == 0 && sofar.out.find("host: screen Play") != std::string::npos) {
                               program = pid;
                               // The home screen settles: the loop waits on the window between frames.
                               std::this_thread::sleep_for(std::chrono::milliseconds(300));
                               if (signalled) kill(pid, SIGTERM);
                               xvfb.stop();
                           }
                       });
        ASSERT_TRUE(run.started) << run.startError;
        ASSERT_NE(program, 0) << run.out << run.err;
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.signal, 0) << run.err;
        // The signal came first: its code. The display alone: a run-time failure, said as such.
        EXPECT_EQ(run.exitCode, signalled ? 143 : 1) << run.err;
        if (!signalled) {
            EXPECT_NE(run.err.find("the display went away"), std::string::npos) << run.err;
        }
        for (const char* report : {"AddressSanitizer", "LeakSanitizer",
                                   "runtime error:", "did not stop in time", "malloc()", "corrupted", "XIO:"})
            EXPECT_EQ(run.err.find(report), std::string::npos) << run.err;
        const std::string crashFile = "hs_err_pid" + std::to_string(program) + ".log";
        EXPECT_FALSE(std::filesystem::exists(crashFile)) << crashFile;
        std::filesystem::remove(crashFile);
        std::string wav;
        EXPECT_TRUE(isCompleteWav(folder.file("mix.wav"), wav)) << wav;
    }
}

} // namespace
