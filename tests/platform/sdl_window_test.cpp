// The real SDL window on a real X server (Xvfb, started here): resized, it keeps the view's
// launch ratio, what the screen shows is the picture undistorted between bars of its edge
// colours, and a click on a drawn square lands on that square in design space. The screen is
// read from Xvfb's own framebuffer file, so this is what a user would see.
#include "engine/backends/FrameInput.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/events/EventListener.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Letterbox.h"
#include "engine/scene/Sprite.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kScreenW = 1600, kScreenH = 1200;

// An X server of its own for the test: Xvfb picks a free display and writes the screen's pixels
// to a file in its directory.
class Xvfb {
public:
    bool start(const std::string& fbdir, std::string& why) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
        std::vector<std::string> words = {"Xvfb", "-displayfd", fd,    "-screen",   "0",
                                          screen, "-fbdir",     fbdir, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            why = "Xvfb is not installed";
            pid_ = -1;
            return false;
        }
        std::string display;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            display += c;
        close(fds[0]);
        if (display.empty()) {
            why = "Xvfb did not start";
            return false;
        }
        display_ = ":" + display;
        return true;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The screen as Xvfb keeps it: an XWD file (big-endian header, then 32-bit pixels B, G, R, x).
struct ScreenFile {
    std::vector<uint8_t> bytes;
    uint32_t field(int i) const {
        const uint8_t* p = bytes.data() + size_t(i) * 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        return bytes.size() > 100 && field(11) == 32 && int(field(4)) == kScreenW;
    }
    // R, G, B of a screen pixel; black off the screen.
    std::array<int, 3> rgb(int x, int y) const {
        if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH) return {0, 0, 0};
        size_t offset = field(0) + size_t(field(19)) * 12 + size_t(y) * field(12) + size_t(x) * 4;
        const uint8_t* p = bytes.data() + offset;
        return {p[2], p[1], p[0]};
    }
};

bool isGreen(std::array<int, 3> c) {
    return c[1] > 200 && c[0] < 40 && c[2] < 40;
}

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!xvfb_.start(tmp_.path(), why)) GTEST_SKIP() << why;
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }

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
    std::unique_ptr<eng::DesktopWindow> window = eng::openSdlWindow("Music", 1136, 640, error);
    ASSERT_TRUE(window) << error;
    SDL_Window* sdl = SDL_GetWindowFromID(1);
    ASSERT_NE(sdl, nullptr);

    eng::GLView* view = eng::GLView::createWithFrameSize("Music", {1136, 640});
    view->retain();
    view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
    // The picture: a green square of 100 x 100 design units in the middle, on red.
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        px[i + 1] = px[i + 3] = 255;
    eng::Sprite* square = eng::Sprite::createWithTexture(eng::Texture2D::createWithPixels(4, 4, px));
    square->retain();
    square->setPosition(480, 320);
    square->setScale(25);
    eng::SoftwareRenderer renderer;
    renderer.followView(view);
    renderer.setClearColor({200, 0, 0, 255});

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
    ASSERT_TRUE(screen.load(tmp_.path() + "/Xvfb_screen0"));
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

} // namespace
