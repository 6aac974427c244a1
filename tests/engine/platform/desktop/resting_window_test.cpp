// The real frame loop with a window of the test's own: on a still screen it sleeps instead of
// running frames, and whatever arrives (input, a function queued from another thread, a timer
// falling due) ends the sleep, with the time slept counted by the timers and not by what a
// touch starts.
#include "engine/actions/Action.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Application.h"
#include "engine/platform/ProgramMain.h"
#include "engine/platform/Window.h"
#include "engine/render/GLView.h"
#include "engine/render/Texture2D.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// What the run saw, in wall-clock seconds from the window's opening.
struct Seen {
    Clock::time_point opened;
    int frames = 0; // polls: one per frame, and those between the pieces of a drawn frame
    int presents = 0;
    bool moving = false;   // the square moves all the time
    int wokenWaits = 0;    // waits ended by the queue's waker
    int longestWaitMs = 0; // the longest wait the loop asked for
    std::optional<double> touchAt, touchTimerAt, launchTimerAt, launchTimerEngineTime;
    std::optional<double> postedFunctionRanAt;
    bool touchInPresent = false; // the touch reached the toy between a present's pieces
} g_seen;

// A still square, a timer set at the launch, and a touch that sets a timer of its own.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        GLView* view = GLView::createWithFrameSize("Music", Size(960, 640));
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
        d->setOpenGLView(view);
        Scene* scene = Scene::create();
        Sprite* s =
            Sprite::createWithTexture(Texture2D::createWithPixels(4, 4, std::vector<uint8_t>(64, 255)));
        s->setPosition(480, 320);
        s->setScale(100); // most of the picture, so drawing it takes many pieces
        scene->addChild(s);
        if (g_seen.moving)
            s->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(0.1f, Vec2(3, 0)), MoveBy::create(0.1f, Vec2(-3, 0)))));
        Scheduler::instance().scheduleOnce(
            [](float) {
                g_seen.launchTimerAt = since(g_seen.opened);
                g_seen.launchTimerEngineTime = Director::getInstance()->getTotalTime();
            },
            scene, 0.6f, "launch");
        auto* touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [scene](Touch*, Event*) {
            g_seen.touchAt = since(g_seen.opened);
            Scheduler::instance().scheduleOnce([](float) { g_seen.touchTimerAt = since(g_seen.opened); },
                                               scene, 0.3f, "touch");
            return true;
        };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(touches, scene);
        d->runWithScene(scene);
        return true;
    }
};

// A window of nothing but time: a touch at a given moment, the end at another; waits sleep on a
// condition variable that the queue's waker signals.
class FakeWindow : public Window {
public:
    static inline std::mutex mutex;
    static inline std::condition_variable cv;
    static inline bool woken = false;
    static inline double touchAt = -1, endAt = 1.5;
    static inline bool touchWhilePresenting = false; // the touch comes in the middle of a present

    static void wake() {
        std::lock_guard<std::mutex> lock(mutex);
        woken = true;
        cv.notify_all();
    }

    void poll(const GLView&, FrameInput& input) override {
        ++g_seen.frames;
        take(input);
    }
    bool wait(const GLView&, FrameInput& input, int milliseconds) override {
        g_seen.longestWaitMs = std::max(g_seen.longestWaitMs, milliseconds);
        auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
        if (touchAt >= 0 && !touched_) until = std::min(until, g_seen.opened + seconds(touchAt));
        until = std::min(until, g_seen.opened + seconds(endAt));
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (cv.wait_until(lock, until, [] { return woken; })) {
                woken = false;
                ++g_seen.wokenWaits;
                return true;
            }
        }
        return take(input);
    }
    // Sent in two pieces, as a large frame goes up; the touch, if it is to come now, comes
    // while the first is sent.
    void present(const SoftwareRenderer&) override {
        ++g_seen.presents;
        if (!betweenPieces_) return;
        if (touchWhilePresenting && !touched_ && g_seen.presents > 5) touchAt = since(g_seen.opened);
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // past the loop's quarter millisecond
        betweenPieces_();
        if (touched_ && g_seen.touchAt && !g_seen.touchInPresent) g_seen.touchInPresent = true;
    }
    void setBetweenPieces(std::function<void()> fn) override { betweenPieces_ = std::move(fn); }
    Letterbox letterbox() const override { return Letterbox::atLaunch(960, 640); }

private:
    static Clock::duration seconds(double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }
    bool take(FrameInput& input) {
        double now = since(g_seen.opened);
        bool any = false;
        if (touchAt >= 0 && !touched_ && now >= touchAt) {
            touched_ = true;
            input.touches.down(1, Vec2(480, 320));
            any = true;
        }
        if (now >= endAt) input.quit = any = true;
        return any;
    }
    bool touched_ = false;
    std::function<void()> betweenPieces_;
};

class RestingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = Seen{};
        FakeWindow::woken = false;
        FakeWindow::touchAt = -1;
        FakeWindow::endAt = 1.5;
        FakeWindow::touchWhilePresenting = false;
    }
    int run() {
        const char* argv[] = {"music-toy"};
        ProgramSetup setup;
        setup.defaultResourceDir = "/resources";
        setup.openWindow = [](const std::string&, int, int, std::string&) -> std::unique_ptr<Window> {
            g_seen.opened = Clock::now();
            return std::make_unique<FakeWindow>();
        };
        setup.wakeWindow = &FakeWindow::wake;
        return runProgram(1, argv, setup);
    }
};

TEST_F(RestingWindow, AStillScreenSleepsUntilItsTimerIsDue) {
    ASSERT_EQ(run(), 0);
    // At 60 frames a second 1.5 s would be 90 frames; resting, a few around the timer.
    EXPECT_LE(g_seen.frames, 12);
    EXPECT_GE(g_seen.longestWaitMs, 400) << "waits reach to the timer, not to the next frame";
    ASSERT_TRUE(g_seen.launchTimerAt);
    EXPECT_GE(*g_seen.launchTimerAt, 0.6 - 0.02);
    // The engine's clock kept up with the wall clock through the rest.
    EXPECT_NEAR(*g_seen.launchTimerEngineTime, *g_seen.launchTimerAt, 0.1);
}

TEST_F(RestingWindow, AFunctionQueuedFromAnotherThreadEndsTheRest) {
    FakeWindow::endAt = 1.0;
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800)); // past the launch timer
        MainThreadQueue::instance().post([] { g_seen.postedFunctionRanAt = since(g_seen.opened); });
    });
    int code = run();
    poster.join();
    ASSERT_EQ(code, 0);
    EXPECT_GE(g_seen.wokenWaits, 1) << "the post woke the window";
    EXPECT_TRUE(g_seen.postedFunctionRanAt);
}

TEST_F(RestingWindow, ATouchAfterARestCountsItsOwnTimeFromTheTouch) {
    FakeWindow::touchAt = 0.9;
    ASSERT_EQ(run(), 0);
    ASSERT_TRUE(g_seen.touchAt && g_seen.touchTimerAt);
    // Had the rest's 0.3 s reached what the touch set going, its timer would fire at once; as
    // at any frame, the touch's own frame counts (a frame or two early).
    EXPECT_GE(*g_seen.touchTimerAt - *g_seen.touchAt, 0.3 - 3.0 / 60);
}

// While a frame is drawn the loop looks for input between the pieces it draws: a touch that
// comes then is handed over before the frame is shown, not after it.
TEST_F(RestingWindow, ABusyWindowLooksForInputWhileItDrawsAFrame) {
    g_seen.moving = true;
    FakeWindow::endAt = 0.5;
    ASSERT_EQ(run(), 0);
    ASSERT_GT(g_seen.presents, 10);
    // One look at the start of every frame, and at least one more once its drawing begins.
    EXPECT_GE(g_seen.frames, 2 * g_seen.presents - 1);
}

// A frame sent in pieces is a safe point between them too: the toy's frame is over, so a touch
// that comes while a busy frame goes up is handed over before the rest of it is sent.
TEST_F(RestingWindow, ATouchDuringALongPresentIsTakenBetweenItsPieces) {
    g_seen.moving = true;
    FakeWindow::touchWhilePresenting = true;
    FakeWindow::endAt = 0.5;
    ASSERT_EQ(run(), 0);
    ASSERT_TRUE(g_seen.touchAt);
    EXPECT_TRUE(g_seen.touchInPresent);
}

} // namespace

eng::Application* createApplication() {
    return new TestApp();
}
