// The program as a user starts it: the launcher starts the JVM with the real host activity,
// which runs the library headless; what the host logs shows which screens came up.
#include "e2e/ProgramRun.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/EngineServices.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scenefile/SceneReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the real launcher as a child process and judges it by its exit status and by the order in
// which texts appear in its combined output. runProgram spawns the child, collects what it writes
// until the pipe closes or the deadline passes, then reaps it. The tests first require that the
// run finished, then compare byte offsets from lineAt: a smaller offset means an earlier event.
// Scripted runs take their input from a file that the fixture writes, and one tap position is
// computed by loading the scene files inside the test process itself.
extern char** environ;

namespace {

const std::string kLauncher = std::string(MT_BINARY_DIR) + "/music-toy";
const std::string kResources = std::string(MT_BINARY_DIR) + "/resources/";
// A safety net against a program that never ends, not a speed target.
constexpr auto kGiveUpAfter = std::chrono::minutes(3);

// The defaults describe a run that never started: a failed pipe or spawn returns them unchanged,
// so callers check finished before trusting exitCode or output.
struct ProgramRun {
    int exitCode = -1;
    bool finished = false;
    std::string output; // standard output and standard error, interleaved as written
};

ProgramRun runProgram(const std::vector<std::string>& args) {
    ProgramRun run;
    int out[2];
    // Both pipe ends close when the child executes the launcher; only the duplicates made on
    // standard output and standard error survive, since dup2 does not copy the close-on-exec flag.
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    std::vector<std::string> words{kLauncher};
    for (const std::string& a : e2e::offlineArgs(args))
        words.push_back(a);
    // argv only points into words, so words must be complete first: a later push_back could move
    // the strings and leave these pointers dangling.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, kLauncher.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end, or read would never report end of file and every
    // run would last until the deadline.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
    char buffer[4096];
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        // A killed child does not count as exited, so a timeout reaches the caller as finished ==
        // false and exitCode -1, with the output so far kept.
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // A timeout or an interrupted wait goes back to the top, where the deadline is checked
        // again. The wait is at least 1 ms here, never negative, which poll would take as no
        // limit.
        if (poll(&p, 1, int(left.count())) <= 0) continue;
        ssize_t n = read(out[0], buffer, sizeof buffer);
        // Zero means that every holder of the write end has closed it, which is the normal way out
        // of the loop.
        if (n <= 0) break;
        run.output.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.finished = WIFEXITED(status);
    run.exitCode = run.finished ? WEXITSTATUS(status) : -1;
    return run;
}

// Position of a line containing text in the output; npos when absent.
size_t lineAt(const ProgramRun& run, const std::string& text) {
    // Matches anywhere in the output, not only at a line start, and gives the first occurrence. An
    // absent text gives npos, the largest size_t, so it compares as later than everything found.
    return run.output.find(text);
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so a build without the launcher
        // reports skips, not failures.
        if (access(kLauncher.c_str(), X_OK) != 0)
            GTEST_SKIP() << "no launcher at " << kLauncher << " (not built)";
    }

    std::string writeScript(const std::string& text) {
        // The file is named after the running test, so a second call in the same test overwrites
        // the first script.
        std::filesystem::path path =
            std::filesystem::path(::testing::TempDir()) /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".script");
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the program is started with the path.
        std::ofstream(path) << text;
        return path.string();
    }
};

// Where a tap lands on the menu's "parents" entry of an instrument scene in a 960 x 640 window
// (no fitting there): the entry's place in the menu, with the menu strip at the top of the scene.
eng::Vec2 parentsEntryOnA960x640Screen() {
    eng::FileUtils::getInstance().setResourceRoot(kResources);
    eng::FileUtils::getInstance().setSearchPaths({"res"});
    eng::installEngineServices();
    for (const char* sheet : {"sprites.plist", "sprites2.plist", "sprites3.plist", "sprites4.plist"})
        eng::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
    eng::Node* menu = eng::SceneReader::createNodeWithFile("MenuLayer.csb");
    eng::Node* scene = eng::SceneReader::createNodeWithFile("XyloScene.csb");
    // ASSERT macros return without a value and cannot be used in this function, so failures are
    // recorded with EXPECT and followed by an early return.
    EXPECT_NE(menu, nullptr) << eng::SceneReader::lastError();
    EXPECT_NE(scene, nullptr) << eng::SceneReader::lastError();
    if (!menu || !scene) return {};
    eng::Node* strip = menu->findDescendant("menu");
    eng::Node* parents = menu->findDescendant("parents");
    EXPECT_TRUE(strip && parents);
    if (!strip || !parents) return {};
    // Heights count upwards from the bottom edge. With a scene 640 high and a strip 100 high, the
    // strip would start at 540, and an entry at 50 inside it would be tapped at 590.
    float menuBottom = scene->getContentSize().height - strip->getContentSize().height;
    eng::Vec2 at(parents->getPositionX(), menuBottom + parents->getPositionY());
    eng::Director::getInstance()->reset(); // releases the trees
    eng::SpriteFrameCache::instance().removeAll();
    eng::TextureCache::instance().removeAll();
    return at;
}

TEST_F(StartupTest, LoadingSceneHandsOverToTheHomeScreen) {
    // The debug log tells the loading's steps with --verbose only; a plain start says nothing.
    ProgramRun quiet = runProgram({"--headless", "--frames", "20"});
    ASSERT_TRUE(quiet.finished) << quiet.output;
    EXPECT_EQ(quiet.output.find("[mt]"), std::string::npos) << quiet.output;
    ProgramRun run = runProgram({"--headless", "--frames", "20", "--verbose"});
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    size_t lastNote = lineAt(run, "note62.png"), home = lineAt(run, "host: screen Play");
    ASSERT_NE(lastNote, std::string::npos) << run.output;
    ASSERT_NE(home, std::string::npos) << run.output;
    EXPECT_LT(lastNote, home) << "the loading scene loads first, then the home screen comes";
    EXPECT_LT(lineAt(run, "host: hide banner"), lastNote) << "the launch hides the banner";
}

TEST_F(StartupTest, ScriptedGateAnswerDecidesWhetherTheExtrasOpen) {
    const eng::Vec2 parents = parentsEntryOnA960x640Screen();
    ASSERT_GT(parents.x, 0);
    // The first line has no time of its own because the script puts "at 1.5 " before it. The
    // finger goes down at 1.5 s and up at 1.6 s, ahead of the gate answer at 2.0 s.
    const std::string tapParents = "down 2 " + std::to_string(parents.x) + " " + std::to_string(parents.y) +
                                   "\nat 1.6 up 2 " + std::to_string(parents.x) + " " +
                                   std::to_string(parents.y) + "\n";
    for (const char* answer : {"pass", "fail"}) {
        SCOPED_TRACE(answer);
        const bool passes = std::string(answer) == "pass";
        // Play button, the slide into the xylophone, "parents", the answer; many frames after it,
        // since the host answers from a thread of its own.
        std::string script = writeScript("at 0.5 down 1 480 290\n"
                                         "at 0.6 up 1 480 290\n"
                                         "at 1.5 " +
                                         tapParents + "at 2.0 gate " + answer + "\nat 4.5 end\n");
        // The window size must match the one the "parents" position was computed for.
        ProgramRun run =
            runProgram({"-Dmt.appType=google", "--headless", "--size", "960x640", "--script", script});
        ASSERT_TRUE(run.finished) << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // For "pass" the expected answer line is "host: gate answer 1 Extras", for "fail" it has 0
        // instead.
        size_t home = lineAt(run, "host: screen Play"), xylo = lineAt(run, "host: screen Xylo"),
               gate = lineAt(run, "host: parental gate Extras"),
               answered = lineAt(run, std::string("host: gate answer ") + (passes ? "1" : "0") + " Extras"),
               extras = lineAt(run, "host: screen Extras");
        ASSERT_NE(home, std::string::npos) << run.output;
        ASSERT_NE(xylo, std::string::npos) << run.output;
        ASSERT_NE(gate, std::string::npos) << run.output;
        ASSERT_NE(answered, std::string::npos) << run.output;
        EXPECT_LT(home, xylo);
        EXPECT_LT(xylo, gate);
        EXPECT_LT(gate, answered);
        if (passes) {
            ASSERT_NE(extras, std::string::npos) << run.output;
            EXPECT_LT(answered, extras);
        } else {
            // The script runs on for 2.5 s after the answer, so extras that opened despite a
            // "fail" would have time to show up in the output.
            EXPECT_EQ(extras, std::string::npos) << run.output;
        }
    }
}

TEST_F(StartupTest, BadGateLineIsAScriptError) {
    // The bad line is the first of the script, hence ":1:" after the path in the expected message.
    std::string script = writeScript("at 0.5 gate maybe\n");
    ProgramRun run = runProgram({"--headless", "--script", script});
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(lineAt(run, script + ":1: 'gate' wants pass, fail or none"), std::string::npos) << run.output;
}

} // namespace
