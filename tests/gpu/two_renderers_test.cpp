// Every screen drawn by the software renderer and by the GPU renderer (SDL's accelerated
// renderer; under Xvfb, Mesa's software GL stands in for the GPU) must give the same picture to
// within the rounding of two different rasterisers.
#include "app/Screens.h"
#include "engine/image/Image.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/sdl/SdlGpuRenderer.h"
#include "engine/scene/GLView.h"
#include "toy/ToyFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
// Present only in sanitizer builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

using namespace toytest;

constexpr int kWidth = 1136, kHeight = 640;

// An X server of our own, so the test needs no display and touches nobody else's.
class OwnXServer {
public:
    OwnXServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x800x24", "-nolisten",  "tcp",      nullptr};
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
        close(fds[1]);
        char buf[16] = {};
        ssize_t n = pid_ ? read(fds[0], buf, sizeof buf - 1) : 0; // the display number, once it listens
        close(fds[0]);
        if (n > 0) display_ = ":" + std::string(buf, size_t(n - (buf[n - 1] == '\n')));
    }
    ~OwnXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

struct Difference {
    int worst = 0;     // largest difference of one channel
    double mean = 0;   // mean over all channels
    double over16 = 0; // share of pixels with a channel more than 16 apart
};

Difference compare(const uint8_t* a, const std::vector<uint8_t>& b) {
    Difference d;
    size_t pixels = b.size() / 4, far = 0;
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int most = 0;
        for (size_t c = 0; c < 4; ++c) {
            int diff = std::abs(int(a[4 * i + c]) - int(b[4 * i + c]));
            most = std::max(most, diff);
            sum += diff;
        }
        d.worst = std::max(d.worst, most);
        far += most > 16;
    }
    d.mean = sum / double(b.size());
    d.over16 = double(far) / double(pixels);
    return d;
}

// What X, D-Bus and the GL driver allocate for themselves and keep for the process (some of it in
// a driver unloaded at exit, where no suppression can name it) is not ours to report.
class SystemAllocations {
public:
    SystemAllocations() {
        if (__lsan_disable) __lsan_disable();
    }
    ~SystemAllocations() {
        if (__lsan_enable) __lsan_enable();
    }
};

class TwoRenderersTest : public ToyTest {};

TEST_F(TwoRenderersTest, EveryScreenLooksTheSameThroughBoth) {
    OwnXServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    SDL_SetHint("SDL_SHUTDOWN_DBUS_ON_QUIT", "1"); // so the leak check sees only our own leaks
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Texture* target = nullptr;
    {
        SystemAllocations system;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("two renderers", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_SetRenderTarget(sdl, target), 0) << SDL_GetError();
    }

    eng::GLView* view = eng::GLView::createWithFrameSize("Music", eng::Size(kWidth, kHeight));
    view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
    eng::Director* director = eng::Director::getInstance();
    director->setOpenGLView(view);
    setFitting(kFitWide);
    {
        eng::SoftwareRenderer software(kWidth, kHeight);
        eng::SdlGpuRenderer gpu(sdl);
        software.setViewTransform(view->designToWindow());
        gpu.setViewTransform(view->designToWindow());
        const char* keep = std::getenv("MT_KEEP_RENDERER_SHOTS"); // a folder: both pictures of each screen
        for (const std::string& name : screenNames()) {
            SCOPED_TRACE(name);
            director->reset();
            director->setRenderer(nullptr);
            eng::Scene* scene = makeSceneNamed(name);
            ASSERT_NE(scene, nullptr);
            director->runWithScene(scene);
            frames(20); // entered, and its first animations under way

            director->drawScene(software);
            int w = 0, h = 0;
            std::vector<uint8_t> gpuPixels;
            std::string why;
            {
                // The driver builds its programs at first use; textures made here are the cache's.
                SystemAllocations system;
                director->drawScene(gpu);
                ASSERT_TRUE(gpu.readPixels(w, h, gpuPixels, &why)) << why;
            }
            ASSERT_EQ(w, kWidth);
            ASSERT_EQ(h, kHeight);
            size_t drawn = 0;
            for (size_t i = 0; i < gpuPixels.size(); i += 4)
                drawn += gpuPixels[i] | gpuPixels[i + 1] | gpuPixels[i + 2] ? 1 : 0;
            EXPECT_GT(drawn, gpuPixels.size() / 8) << "most of the screen is drawn, not left black";
            Difference d = compare(software.framebuffer(), gpuPixels);
            std::printf("%-8s mean %.3f, worst %d, share over 16 %.5f\n", name.c_str(), d.mean, d.worst,
                        d.over16);
            // Filtering and edge coverage round differently; art in the wrong place, a wrong blend
            // or a missing texture moves whole areas far beyond these.
            EXPECT_LT(d.mean, 0.5) << "worst " << d.worst << ", share over 16: " << d.over16;
            EXPECT_LT(d.over16, 0.001) << "mean " << d.mean << ", worst " << d.worst;
            if (keep) {
                std::string base = std::string(keep) + "/" + name;
                software.savePNG(base + "-software.png");
                eng::Image img;
                img.initWithRawData(w, h, gpuPixels.data());
                img.saveToFile(base + "-gpu.png");
            }
        }
        director->reset();
    }
    director->setOpenGLView(nullptr);
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

} // namespace
