// The real SDL window on a real X server (Xvfb, started here): resized, it keeps the view's
// launch ratio, what the screen shows is the picture undistorted between bars of its edge
// colours, and a click on a drawn square lands on that square in design space. The screen is
// read from Xvfb's own framebuffer file, so this is what a user would see.
#include "engine/events/EventListener.h"
#include "engine/input/FrameInput.h"
#include "engine/platform/desktop/sdl/SdlWindow.h"
#include "engine/render/GLView.h"
#include "engine/render/Texture2D.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Sprite.h"
#include "engine/screen/Letterbox.h"
#include "support/TempDir.h"
#include "support/Xvfb.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kScreenW = 1600, kScreenH = 1200;

using testsupport::ScreenFile;
using testsupport::Xvfb;

bool isGreen(std::array<int, 3> c) {
    return c[1] > 200 && c[0] < 40 && c[2] < 40;
}

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!xvfb_.start(tmp_.path(), kScreenW, kScreenH, why)) GTEST_SKIP() << why;
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }

    // The picture: a green square of 100 x 100 design units (retained; the caller releases it),
    // drawn on the red the renderers are cleared with.
    static eng::Sprite* greenSquare() {
        std::vector<uint8_t> px(4 * 4 * 4);
        for (size_t i = 0; i < px.size(); i += 4)
            px[i + 1] = px[i + 3] = 255;
        eng::Sprite* square = eng::Sprite::createWithTexture(eng::Texture2D::createWithPixels(4, 4, px));
        square->retain();
        square->setScale(25);
        return square;
    }
    static constexpr eng::Color4B kRed{200, 0, 0, 255};

    // What the X server shows now.
    ScreenFile shownScreen() {
        ScreenFile shown;
        EXPECT_TRUE(shown.load(tmp_.path() + "/Xvfb_screen0", kScreenW, kScreenH));
        return shown;
    }

    testsupport::TempDir tmp_{"mt-xvfb"};
    Xvfb xvfb_;
};

TEST_F(SdlWindowTest, ResizedWindowKeepsItsPictureAndWhereTouchesLand) {
    std::string error;
#if defined(__SANITIZE_ADDRESS__)
    // SDL's X11, renderer and D-Bus helpers keep allocations to the end of the process that the
    // leak check cannot tell from leaks (as with the gate's window); the engine's own drawing and
    // input are leak-checked by the headless tests.
    __lsan::ScopedDisabler desktopLibraries;
#endif
    std::unique_ptr<eng::Window> window = eng::openSdlWindow("Music", 1136, 640, error);
    ASSERT_TRUE(window) << error;
    SDL_Window* sdl = SDL_GetWindowFromID(1);
    ASSERT_NE(sdl, nullptr);

    eng::GLView* view = eng::GLView::createWithFrameSize("Music", {1136, 640});
    view->retain();
    view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
    eng::Sprite* square = greenSquare(); // in the middle
    square->setPosition(480, 320);
    eng::SoftwareRenderer renderer;
    renderer.followView(view);
    renderer.setClearColor(kRed);

    // Taller than the launch ratio: bars above and below.
    SDL_SetWindowPosition(sdl, 0, 0);
    SDL_SetWindowSize(sdl, 1400, 1000);
    eng::FrameInput input;
    for (int i = 0; i < 200 && !input.resized; ++i) {
        window->poll(*view, input);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(input.resized) << "the window reports its new size";
    EXPECT_EQ(input.width, 1400);
    EXPECT_NEAR(double(input.width) / input.height, 1136.0 / 640.0, 0.002) << "the launch ratio is kept";
    view->setFrameSize(eng::Size(float(input.width), float(input.height)));
    const eng::Letterbox box = window->letterbox();
    EXPECT_EQ(box.y, (1000 - box.height) / 2);

    renderer.beginFrame();
    square->visit(renderer, eng::AffineTransform::identity(), 1.0f);
    renderer.endFrame();
    ASSERT_EQ(renderer.width(), box.width);
    ASSERT_EQ(renderer.pixelAt(box.width / 2, box.height / 2).g, 255) << "the frame holds the square";
    // Presented until the X server has shown it (it takes a moment to apply the new size).
    for (int i = 0; i < 10; ++i) {
        window->present(renderer);
        SDL_Delay(50);
        eng::FrameInput later;
        window->poll(*view, later);
    }

    ScreenFile screen;
    ASSERT_TRUE(screen.load(tmp_.path() + "/Xvfb_screen0", kScreenW, kScreenH));
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(sdl, &wx, &wy);
    // The square's green, scanned across its middle both ways: as wide as it is tall.
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < 1400; ++x)
        if (isGreen(screen.rgb(wx + x, wy + 500))) {
            if (left < 0) left = x;
            right = x;
        }
    for (int y = 0; y < 1000; ++y)
        if (isGreen(screen.rgb(wx + 700, wy + y))) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GE(left, 0) << "the square is on the screen";
    const double side = 100 * view->getScale();
    EXPECT_NEAR(right - left + 1, side, 2) << "drawn at the new scale";
    EXPECT_NEAR(bottom - top + 1, side, 2) << "and not stretched";
    EXPECT_NEAR((left + right) / 2.0, 700, 2);
    EXPECT_NEAR((top + bottom) / 2.0, 500, 2);
    // The bars are a calm shade of the picture's red edge, not black and not the picture.
    std::array<int, 3> bar = screen.rgb(wx + 700, wy + box.y / 2);
    EXPECT_GT(bar[0], 120);
    EXPECT_LT(bar[0], 200);
    EXPECT_LT(bar[1], 20);

    // A click on the drawn square lands on the square; one in a bar lands nowhere.
    auto click = [&](int x, int y) {
        SDL_WarpMouseInWindow(sdl, x, y);
        for (Uint8 state : {SDL_PRESSED, SDL_RELEASED}) {
            SDL_Event e{};
            e.type = state == SDL_PRESSED ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = SDL_GetWindowID(sdl);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = state;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    };
    std::vector<eng::Vec2> downs;
    auto* listener = eng::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<eng::Touch*>& touches, eng::Event*) {
        for (eng::Touch* t : touches)
            downs.push_back(t->getLocation());
    };
    eng::EventDispatcher::instance().addEventListenerWithFixedPriority(listener, 1);
    auto collectDowns = [&] {
        eng::FrameInput frame;
        window->poll(*view, frame);
        frame.deliver(eng::TouchInput::instance(), eng::EventDispatcher::instance());
    };
    click(left + 5, top + 5);
    collectDowns();
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_NEAR(downs[0].x, 430 + 5 / view->getScale(), 1);
    EXPECT_NEAR(downs[0].y, 370 - 5 / view->getScale(), 1);
    downs.clear();
    click(700, box.y / 2);
    collectDowns();
    EXPECT_TRUE(downs.empty()) << "a click in a bar touches nothing";

    eng::EventDispatcher::instance().removeEventListener(listener);
    eng::TouchInput::instance().cancelAll();
    square->release();
    view->release();
    window.reset();
    SDL_Quit(); // SDL's own helpers (D-Bus) end with it, not with the video subsystem
}

// Any call that waits for the X server's reply (a present does) reads the events that came
// before it into Xlib's queue, off the socket: a press waiting there still counts as input to
// look for, and the next poll takes it.
TEST_F(SdlWindowTest, APressXlibHasReadAlreadyIsInputToLookFor) {
    std::string error;
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler desktopLibraries;
#endif
    std::unique_ptr<eng::Window> window = eng::openSdlWindow("Music", 960, 640, error);
    ASSERT_TRUE(window) << error;
    SDL_Window* sdl = SDL_GetWindowFromID(1);
    ASSERT_NE(sdl, nullptr);
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdl, &wm) && wm.subsystem == SDL_SYSWM_X11);
    eng::GLView* view = eng::GLView::createWithFrameSize("Music", {960, 640});
    view->retain();
    view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
    eng::FrameInput input;
    for (int quiet = 0, i = 0; quiet < 10 && i < 200; ++i) { // the window's own start settles
        window->poll(*view, input);
        quiet = window->mayHaveInput() ? 0 : quiet + 1;
        SDL_Delay(10);
    }
    ASSERT_FALSE(window->mayHaveInput());
    input = eng::FrameInput{};

    Display* other = XOpenDisplay(xvfb_.display().c_str());
    ASSERT_NE(other, nullptr);
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.window = wm.info.x11.window;
    press.xbutton.button = Button1;
    press.xbutton.x = 480;
    press.xbutton.y = 320;
    press.xbutton.same_screen = True;
    XSendEvent(other, wm.info.x11.window, False, ButtonPressMask, &press);
    XSync(other, False);
    XSync(wm.info.x11.display, False); // the press now sits in Xlib's queue
    ASSERT_GT(XEventsQueued(wm.info.x11.display, QueuedAlready), 0);
    EXPECT_TRUE(window->mayHaveInput());
    window->poll(*view, input);
    EXPECT_FALSE(input.touches.empty()) << "the press reaches the toy as a touch";

    XCloseDisplay(other);
    view->release();
    window.reset();
    SDL_Quit();
}

// A window wider than the launch ratio allows (bars at the sides) that changes a little from
// frame to frame: only the changed rectangles go up, and the screen shows the new picture, the
// old place repainted, and bars that follow the picture's edge when it changes there.
TEST_F(SdlWindowTest, SmallChangesReachTheScreenAndTheBarsFollowTheEdge) {
    std::string error;
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler desktopLibraries;
#endif
    std::unique_ptr<eng::Window> window = eng::openSdlWindow("Music", 1500, 640, error);
    ASSERT_TRUE(window) << error;
    SDL_Window* sdl = SDL_GetWindowFromID(1);
    ASSERT_NE(sdl, nullptr);
    SDL_SetWindowPosition(sdl, 0, 0);
    const eng::Letterbox box = window->letterbox();
    ASSERT_TRUE(box.barsAtSides());

    eng::GLView* view = eng::GLView::createWithFrameSize("Music", {float(box.width), float(box.height)});
    view->retain();
    view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
    eng::Sprite* square = greenSquare();
    eng::SoftwareRenderer renderer;
    renderer.followView(view);
    renderer.setClearColor(kRed);
    auto show = [&](eng::Vec2 at) {
        square->setPosition(at.x, at.y);
        renderer.beginFrame();
        square->visit(renderer, eng::AffineTransform::identity(), 1.0f);
        renderer.endFrame();
        window->present(renderer);
        renderer.clearDamage();
        eng::FrameInput ignored;
        for (int i = 0; i < 5; ++i) { // until the X server has it
            SDL_Delay(40);
            window->poll(*view, ignored);
        }
    };
    auto screenAt = [&](eng::Vec2 design) {
        eng::Vec2 p = view->designToWindow().apply(design);
        return shownScreen().rgb(box.x + int(p.x), box.y + int(p.y));
    };
    auto leftBar = [&] { return shownScreen().rgb(box.x / 2, box.height / 2); };
    show({480, 320});
    ASSERT_TRUE(isGreen(screenAt({480, 320})));
    const std::array<int, 3> redBar = leftBar();
    EXPECT_GT(redBar[0], 120);

    show({700, 320}); // a small change: the square's old and new boxes only
    EXPECT_TRUE(isGreen(screenAt({700, 320}))) << "the new place";
    std::array<int, 3> old = screenAt({480, 320});
    EXPECT_GT(old[0], 180) << "the old place is the background again";
    EXPECT_LT(old[1], 20);
    EXPECT_EQ(leftBar(), redBar) << "the edges did not change, nor did the bars";

    show({0, 320}); // over the left edge: its bar turns to the square's green
    std::array<int, 3> bar = leftBar();
    EXPECT_GT(bar[1], bar[0]) << "the bar follows the edge";

    // A change over most of the view goes up in pieces, the window polled between them as the
    // loop does; every piece reaches the screen.
    int looks = 0;
    window->setBetweenPieces([&] {
        ++looks;
        eng::FrameInput polled;
        window->poll(*view, polled);
    });
    square->setScale(150); // 600 x 600 design units
    show({480, 320});
    EXPECT_GE(looks, 1);
    for (float y : {60.0f, 320.0f, 580.0f})
        EXPECT_TRUE(isGreen(screenAt({480, y}))) << "row " << y;
    EXPECT_GT(screenAt({100, 320})[0], 180) << "the background beside it";
    window->setBetweenPieces(nullptr);

    square->release();
    view->release();
    window.reset();
    SDL_Quit();
}

} // namespace
