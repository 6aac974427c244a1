// The real frame loop run headless with a script, on a tiny application of the test's own:
// touches batched per frame in script order with stable ids, keys, script hooks, screenshots,
// when the run stops, and the exit codes.
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/image/Image.h"
#include "engine/platform/Application.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/ProgramMain.h"
#include "engine/platform/ProgramQuit.h"
#include "engine/platform/ScriptHooks.h"
#include "engine/render/GLView.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// What the test application saw.
struct Seen {
    std::vector<std::string> log;
    int frames = 0;
    bool launchSucceeds = true;
    bool makesView = true;
    std::string viewName;
    Size frameSize;
    std::string scene;
} g_seen;

std::string fmt(float v) {
    std::ostringstream o;
    o << std::round(v * 10) / 10;
    return o.str();
}

std::string describe(const char* what, const std::vector<Touch*>& touches) {
    std::string s = std::string(what) + " @" + std::to_string(Director::getInstance()->getTotalFrames());
    for (Touch* t : touches)
        s += " " + std::to_string(t->getId()) + "(" + fmt(t->getLocation().x) + "," +
             fmt(t->getLocation().y) + ")";
    return s;
}

class FrameCounter : public Node {
public:
    static FrameCounter* create() { return createAndInit<FrameCounter>(); }
    void update(float) override { ++g_seen.frames; }
};

class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        if (!g_seen.launchSucceeds) return false;
        Director* d = Director::getInstance();
        if (g_seen.makesView) {
            GLView* view = GLView::create("Music");
            view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
            d->setOpenGLView(view);
        }
        g_seen.scene = LaunchOptions::current().sceneName;
        Scene* scene = Scene::create();
        // A green square of 100 x 100 design units in the middle.
        std::vector<uint8_t> px(4 * 4 * 4);
        for (size_t i = 0; i < px.size(); i += 4)
            px[i + 1] = px[i + 3] = 255;
        Sprite* s = Sprite::createWithTexture(Texture2D::createWithPixels(4, 4, px));
        s->setPosition(480, 320);
        s->setScale(25);
        scene->addChild(s);
        FrameCounter* counter = FrameCounter::create();
        counter->scheduleUpdate();
        scene->addChild(counter);

        auto* touches = EventListenerTouchAllAtOnce::create();
        touches->onTouchesBegan = [](const std::vector<Touch*>& t, Event*) {
            g_seen.log.push_back(describe("began", t));
        };
        touches->onTouchesMoved = [](const std::vector<Touch*>& t, Event*) {
            g_seen.log.push_back(describe("moved", t));
        };
        touches->onTouchesEnded = [](const std::vector<Touch*>& t, Event*) {
            g_seen.log.push_back(describe("ended", t));
        };
        touches->onTouchesCancelled = [](const std::vector<Touch*>& t, Event*) {
            g_seen.log.push_back(describe("cancelled", t));
        };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [](KeyCode k, Event*) {
            g_seen.log.push_back("pressed " + std::to_string(int(k)));
        };
        keys->onKeyReleased = [](KeyCode k, Event*) {
            g_seen.log.push_back("released " + std::to_string(int(k)));
        };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(keys, scene);
        ScriptHooks::registerCommand(
            "gate", [](const std::vector<std::string>& args) { g_seen.log.push_back("gate " + args.at(0)); });
        d->runWithScene(scene);
        return true;
    }
};

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = Seen{};
        dir = fs::temp_directory_path() / ("mt-program-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        ScriptHooks::clear();
        fs::remove_all(dir);
    }
    std::string script(const std::string& text) {
        std::string path = (dir / "run.script").string();
        std::ofstream(path) << text;
        return path;
    }
    int run(std::vector<std::string> args) {
        std::vector<const char*> argv{"music-toy"};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        return runProgram(int(argv.size()), argv.data(),
                          ProgramSetup{"/resources", nullptr, nullptr, nullptr});
    }
    fs::path dir;
};

TEST_F(Program, TouchesOfOneFrameArriveTogetherInScriptOrder) {
    std::string path = script("at 0.1 down 1 100 200\n"
                              "at 0.1 down 2 300 400\n"
                              "at 0.2 move 2 310 400\n"
                              "at 0.2 move 1 105 200\n"
                              "at 0.2 move 1 110 200   # the latest place wins, the first place stays\n"
                              "at 0.3 up 2 310 400\n"
                              "at 0.3 up 1 px 568 320  # the window's centre\n"
                              "at 0.4 down 3 50 50\n"
                              "at 0.5 cancel 3\n"
                              "at 0.6 key 6\n"
                              "at 0.7 gate pass\n");
    ASSERT_EQ(run({"--headless", "--script", path}), 0);
    std::vector<std::string> want = {
        "began @6 1(100,200) 2(300,400)",
        "moved @12 2(310,400) 1(110,200)",
        "ended @18 2(310,400) 1(480,320)",
        "began @24 3(50,50)",
        "cancelled @30 3(50,50)",
        "pressed 6",
        "released 6",
        "gate pass",
    };
    EXPECT_EQ(g_seen.log, want);
}

// A 2400 x 1080 screen has bars of 241 pixels at the sides. A scripted finger that lands in a bar
// (in screen pixels, or design units that fall there) touches nothing, with its moves and lift,
// as the window drops such a finger; one that lands in the view and slides into a bar ends
// normally; the dropped finger's id works again at its next landing.
TEST_F(Program, AScriptedFingerLandingInABarIsDroppedAsTheWindowDropsIt) {
    std::string path = script("at 0.1 down 1 px 100 540\n"
                              "at 0.2 move 1 px 600 540\n"
                              "at 0.3 up 1 px 600 540\n"
                              "at 0.4 down 2 px 1200 540\n"
                              "at 0.5 move 2 px 2300 540\n"
                              "at 0.6 up 2 px 2300 540\n"
                              "at 0.7 down 3 -50 320\n"
                              "at 0.8 move 3 480 320\n"
                              "at 0.8 cancel 3\n"
                              "at 0.9 down 1 px 1200 540\n"
                              "at 1.0 up 1 px 1200 540\n");
    ASSERT_EQ(run({"--headless", "--size", "2400x1080", "--script", path}), 0);
    std::vector<std::string> kinds;
    for (const std::string& line : g_seen.log)
        kinds.push_back(line.substr(0, line.find(' ')) + line.substr(line.find(' ', line.find('@')), 3));
    const std::vector<std::string> want = {"began 2(", "moved 2(", "ended 2(", "began 1(", "ended 1("};
    EXPECT_EQ(kinds, want) << testing::PrintToString(g_seen.log);
}

TEST_F(Program, FingerLiftedAndPutDownInOneFrameIsTwoTouches) {
    std::string path =
        script("at 0 down 1 10 10\nat 0.1 up 1 10 10\nat 0.1 down 1 20 20\nat 0.2 up 1 20 20\n");
    ASSERT_EQ(run({"--headless", "--script", path}), 0);
    std::vector<std::string> want = {"began @0 1(10,10)", "ended @6 1(10,10)", "began @6 1(20,20)",
                                     "ended @12 1(20,20)"};
    EXPECT_EQ(g_seen.log, want);
}

TEST_F(Program, ScreenshotsShowTheDrawnFrame) {
    std::string path = script("at 0 shot first\nat 0.05 shot second\n");
    fs::path shots = dir / "shots" / "nested";
    ASSERT_EQ(run({"--headless", "--size", "960x640", "--script", path, "--screenshots", shots.string()}), 0);
    // Frames 0 and 3 hold the events, then one more frame.
    EXPECT_EQ(g_seen.frames, 5);
    for (const char* name : {"first.png", "second.png"}) {
        SCOPED_TRACE(name);
        Image shot;
        ASSERT_TRUE(shot.initWithImageFile((shots / name).string())) << shot.getError();
        const int w = shot.getWidth();
        EXPECT_EQ(w, 960);
        EXPECT_EQ(shot.getHeight(), 640);
        const uint8_t* px = shot.getData().data();
        auto at = [&](int x, int y) { return px + (size_t(y) * size_t(w) + size_t(x)) * 4; };
        EXPECT_EQ(at(480, 320)[1], 255); // the green square
        EXPECT_EQ(at(480, 320)[0], 0);
        EXPECT_EQ(at(431, 271)[1], 255);
        EXPECT_EQ(at(428, 320)[1], 0); // just left of it: background
        EXPECT_EQ(at(10, 10)[3], 255);
    }
}

// The host's shutdown hook asks from a thread of its own; the loop finishes the frame it is in,
// tears down on its thread and returns normally.
TEST_F(Program, AQuitRequestFromAnotherThreadEndsTheRunAfterItsFrame) {
    ScriptHooks::registerCommand(
        "quit", [](const std::vector<std::string>&) { std::thread([] { ProgramQuit::request(); }).join(); });
    std::string path = script("at 0.5 quit\nat 5 end\n");
    EXPECT_EQ(run({"--headless", "--script", path}), 0);
    ProgramQuit::reset();
    EXPECT_EQ(g_seen.frames, 31); // frames 0..30, the one with the request included
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr) << "torn down";
}

TEST_F(Program, RunLengthFollowsFramesEndAndTheScript) {
    struct Case {
        std::vector<std::string> args;
        const char* script;
        int frames;
    } cases[] = {
        {{"--frames", "7"}, nullptr, 7}, {{}, "at 0.1 end\n", 7}, // frames 0..6, the one with "end" included
        {{}, "at 0.1 key 6\n", 8},                                // one frame after the last event
        {{}, "# nothing\n", 2},          {{"--frames", "3"}, "at 1 key 6\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "no script");
        g_seen = Seen{};
        std::vector<std::string> args{"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.script) {
            args.push_back("--script");
            args.push_back(script(c.script));
        }
        ASSERT_EQ(run(args), 0);
        EXPECT_EQ(g_seen.frames, c.frames);
    }
}

TEST_F(Program, ViewIsMadeWhenTheApplicationMadeNone) {
    g_seen.makesView = false;
    std::string path = script("at 0 shot s\n");
    ASSERT_EQ(run({"--headless", "--size", "1024x768", "--scene", "XyloScene", "--script", path,
                   "--screenshots", dir.string()}),
              0);
    EXPECT_EQ(g_seen.scene, "XyloScene");
    Image shot;
    ASSERT_TRUE(shot.initWithImageFile((dir / "s.png").string())) << shot.getError();
    EXPECT_EQ(shot.getWidth(), 1024);
    EXPECT_EQ(shot.getHeight(), 768);
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr); // torn down after the run
}

TEST_F(Program, ExitCodesSayWhatWentWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* script; // written to run.script and passed with --script when set
        bool launches;
        int code;
    } cases[] = {
        {{"--help"}, nullptr, true, 0},
        {{"--bogus"}, nullptr, true, 2},
        {{"--headless", "--script", "/nonexistent/x.script"}, nullptr, true, 2},
        {{"--headless"}, "at 1 down 1 x y\n", true, 2},
        {{"--headless"}, "at 0 wave\n", true, 2}, // nothing registered "wave"
        {{"--headless"}, "at 0 shot x\n", false, 1},
        {{}, nullptr, true, 2}, // a window is wanted, but this setup has none
        {{"--headless", "--frames", "1", "--resources", "/nonexistent"}, nullptr, true, 2},
        {{"--headless", "--frames", "1", "--resources", "HALF"}, nullptr, true, 2}, // res/ but no sounds
        {{"--headless", "--frames", "1", "--resources", "WHOLE"}, nullptr, true, 0},
    };
    fs::create_directories(dir / "half" / "res");
    fs::create_directories(dir / "whole" / "res");
    fs::create_directories(dir / "whole" / "sounds_ogg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(window)" : c.args[0]);
        g_seen = Seen{};
        g_seen.launchSucceeds = c.launches;
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "HALF" || a == "WHOLE") a = (dir / (a == "HALF" ? "half" : "whole")).string();
        if (c.script) {
            args.push_back("--script");
            args.push_back(script(c.script));
        }
        EXPECT_EQ(run(args), c.code);
        EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    }
}

} // namespace

eng::Application* createApplication() {
    return new TestApp();
}
