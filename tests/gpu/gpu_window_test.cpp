// The real SDL window drawing with the GPU renderer (MUSIC_TOY_RENDERER=gpu; on an Xvfb of the
// test's own, Mesa's software GL stands in for a GPU), read from the X server's own framebuffer
// file, so this is what a user would see: a frame that draws what the last one drew costs nothing
// and leaves the picture on the screen; a change is drawn and shown; and the bars beside a
// letterboxed view are those of the software path, which the screenshots show.
#include "app/Screens.h"
#include "engine/image/Image.h"
#include "engine/input/FrameInput.h"
#include "engine/platform/desktop/sdl/SdlWindow.h"
#include "engine/render/GLView.h"
#include "engine/render/Texture2D.h"
#include "engine/render/sdl/SdlGpuRenderer.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Sprite.h"
#include "engine/screen/LetterboxBars.h"
#include "engine/screen/Screenshot.h"
#include "gpu/GpuTestSupport.h"
#include "support/TempDir.h"
#include "support/ToyFixture.h"
#include "support/Xvfb.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace toytest;
using eng::Color4B;
using gputest::SystemAllocations;

constexpr int kScreenW = 2400, kScreenH = 1080;

std::vector<uint8_t> solid(int side, Color4B c) {
    std::vector<uint8_t> px(size_t(side) * size_t(side) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return px;
}

bool near(std::array<int, 3> c, Color4B want, int by = 8) {
    return std::abs(c[0] - want.r) <= by && std::abs(c[1] - want.g) <= by && std::abs(c[2] - want.b) <= by;
}

class GpuWindowTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        std::string why;
        ASSERT_TRUE(xvfb_.start(fb_.path(), kScreenW, kScreenH, why)) << why << " (Debian package xvfb)";
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("MUSIC_TOY_RENDERER", "gpu", 1);
        SDL_SetHint("SDL_SHUTDOWN_DBUS_ON_QUIT", "1"); // so the leak check sees only our own leaks
    }
    void TearDown() override {
        unsetenv("MUSIC_TOY_RENDERER");
        unsetenv("SDL_VIDEODRIVER");
        SDL_Quit();
        ToyTest::TearDown();
    }

    // The window and its GPU renderer, following a view of the letterbox's size.
    void open(int width, int height) {
        std::string error;
        {
            SystemAllocations system;
            window_ = eng::openSdlWindow("Music", width, height, error);
        }
        ASSERT_TRUE(window_) << error;
        for (Uint32 id = 1; id < 16 && !sdl_; ++id) // ids count on while SDL runs
            sdl_ = SDL_GetWindowFromID(id);
        ASSERT_NE(sdl_, nullptr);
        const eng::Letterbox box = window_->letterbox();
        view_ = eng::GLView::createWithFrameSize("Music", eng::Size(float(box.width), float(box.height)));
        view_->retain();
        view_->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
        gpu_ = dynamic_cast<eng::SdlGpuRenderer*>(window_->windowRenderer(*view_));
        ASSERT_NE(gpu_, nullptr) << "the window draws with the GPU when asked to";
    }
    void close() {
        window_.reset();
        gpu_ = nullptr;
        sdl_ = nullptr;
        if (view_) view_->release();
        view_ = nullptr;
    }

    // Shows the picture until the X server has it (it takes a moment), then reads the screen.
    testsupport::ScreenFile shown(const std::function<bool(const testsupport::ScreenFile&)>& ready) {
        testsupport::ScreenFile screen;
        for (int i = 0; i < 40; ++i) {
            window_->present(unused_);
            eng::FrameInput input;
            window_->poll(*view_, input);
            if (screen.load(fb_.path() + "Xvfb_screen0", kScreenW, kScreenH) && ready(screen)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return screen;
    }

    testsupport::TempDir fb_{"mt-gpu-window"};
    testsupport::Xvfb xvfb_;
    std::unique_ptr<eng::Window> window_;
    SDL_Window* sdl_ = nullptr;
    eng::GLView* view_ = nullptr;
    eng::SdlGpuRenderer* gpu_ = nullptr;
    eng::SoftwareRenderer unused_; // the window shows the GPU's picture, never this
};

TEST_F(GpuWindowTest, AFrameLikeTheLastDrawsAndShowsNothingAndAChangeIsShown) {
    ASSERT_NO_FATAL_FAILURE(open(1136, 640));
    const Color4B blue{0, 0, 200, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
    gpu_->setClearColor(blue);
    eng::Texture2D* texture = eng::Texture2D::createWithPixels(4, 4, solid(4, red));
    eng::Sprite* square = eng::Sprite::createWithTexture(texture);
    square->retain();
    square->setPosition(480, 320);
    square->setScale(25); // 100 x 100 design units

    // Each step changes the scene (or nothing), draws a frame and, as the loop does, shows it
    // only when the renderer says it changed the picture.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool changesPicture;
    };
    const std::vector<Step> steps = {
        {"the first frame", [] {}, true},
        {"the same frame", [] {}, false},
        {"the same frame again", [] {}, false},
        {"the square moves", [&] { square->setPosition(300, 320); }, true},
        {"the same frame", [] {}, false},
        {"the texture's pixels change",
         [&] {
             const std::vector<uint8_t> px = solid(4, green);
             texture->init(4, 4, eng::PixelBytes(px.begin(), px.end()));
         },
         true},
        {"the square leaves the picture", [&] { square->setPosition(-400, 320); }, true},
        {"it moves on outside the picture", [&] { square->setPosition(-600, 900); }, false},
        {"it comes back", [&] { square->setPosition(300, 320); }, true},
        {"the same frame", [] {}, false},
    };
    int presents = 0, wanted = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const uint64_t drawnBefore = gpu_->picturesDrawn();
        {
            SystemAllocations system; // the driver builds its programs at first use
            gpu_->beginFrame();
            square->visit(*gpu_, eng::AffineTransform::identity(), 1.0f);
            gpu_->endFrame();
        }
        EXPECT_EQ(gpu_->picturesDrawn() - drawnBefore, step.changesPicture ? 1u : 0u) << "drawn";
        EXPECT_EQ(gpu_->hasDamage(), step.changesPicture) << "to be shown";
        wanted += step.changesPicture;
        if (gpu_->hasDamage()) {
            window_->present(unused_);
            ++presents;
            EXPECT_FALSE(gpu_->hasDamage()) << "shown";
        }
    }
    EXPECT_EQ(presents, wanted);

    // What the last change drew is still there to be shown again (an expose) after frames that
    // drew nothing: the green square at its new place on blue.
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(sdl_, &wx, &wy);
    const float scale = view_->getScale();
    const int squareX = int(300 * scale + (1136 - 960 * scale) / 2), middleY = 320;
    testsupport::ScreenFile screen = shown([&](const testsupport::ScreenFile& s) {
        return near(s.rgb(wx + squareX, wy + middleY), green) && near(s.rgb(wx + 1000, wy + middleY), blue);
    });
    EXPECT_TRUE(near(screen.rgb(wx + squareX, wy + middleY), green)) << "the square, in its last colour";
    EXPECT_TRUE(near(screen.rgb(wx + 1000, wy + middleY), blue)) << "the clear colour where it was";
    EXPECT_TRUE(near(screen.rgb(wx + 10, wy + 10), blue));
    square->release();
    close();
}

// The bars of the GPU path against those of the software path (composeScreen, which the
// screenshots and the software window show), on a 20:9 screen (bars at the sides) and a tall
// one (bars above and below). Both come from the view's edge pixels through LetterboxBars, so
// they differ only as much as two rasterisers' edge pixels do.
TEST_F(GpuWindowTest, BarsAreThoseOfTheSoftwarePath) {
    struct Case {
        int width, height;
        Fit fit;
        const char* screen;
    };
    for (const Case& c : {Case{2400, 1080, kFitWide, "Play"}, Case{2400, 1080, kFitWide, "Xylo"},
                          Case{1136, 1000, kFit5x4, "Play"}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.screen);
        ASSERT_NO_FATAL_FAILURE(open(c.width, c.height));
        const eng::Letterbox box = window_->letterbox();
        ASSERT_FALSE(box.fillsScreen());
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setOpenGLView(view_);
        setFitting(c.fit);
        eng::Scene* scene = makeSceneNamed(c.screen);
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        frames(20);
        eng::SoftwareRenderer software;
        software.followView(view_);
        director->drawScene(software);
        {
            SystemAllocations system;
            director->drawScene(*gpu_);
        }
        const std::vector<uint8_t> want = eng::composeScreen(box, software);

        int wx = 0, wy = 0;
        SDL_GetWindowPosition(sdl_, &wx, &wy);
        // Every row (or column) of each bar, sampled across it at three places.
        const bool sides = box.barsAtSides();
        auto barsNow = [&](const testsupport::ScreenFile& s, double* mean, int* worst, int* brightest) {
            double sum = 0;
            long n = 0;
            int most = 0, light = 0;
            const int length = sides ? box.screenHeight : box.screenWidth;
            const int depth = sides ? box.x : box.y;
            for (int first : {0, 1})
                for (int a = 0; a < length; ++a)
                    for (int d : {0, depth / 2, depth - 1}) {
                        const int across = first ? d : (sides ? box.x + box.width : box.y + box.height) + d;
                        const int x = sides ? across : a, y = sides ? a : across;
                        std::array<int, 3> got = s.rgb(wx + x, wy + y);
                        const uint8_t* w =
                            want.data() + (size_t(y) * size_t(box.screenWidth) + size_t(x)) * 4;
                        for (int k = 0; k < 3; ++k) {
                            const int diff = std::abs(got[size_t(k)] - int(w[k]));
                            sum += diff;
                            most = std::max(most, diff);
                            light = std::max(light, int(w[k]));
                        }
                        n += 3;
                    }
            if (mean) *mean = sum / double(n);
            if (worst) *worst = most;
            if (brightest) *brightest = light;
        };
        testsupport::ScreenFile screen = shown([&](const testsupport::ScreenFile& s) {
            int worst = 0;
            barsNow(s, nullptr, &worst, nullptr);
            return worst <= 8;
        });
        double mean = 0;
        int worst = 0, brightest = 0;
        barsNow(screen, &mean, &worst, &brightest);
        std::printf("%s %dx%d bars: mean %.3f, worst %d\n", c.screen, c.width, c.height, mean, worst);
        EXPECT_GT(brightest, 40) << "bars of the picture's colours, not black";
        EXPECT_LT(mean, 0.5);
        EXPECT_LE(worst, 4);
        // And the picture between them, in its place.
        std::vector<uint8_t> view(size_t(box.width) * size_t(box.height) * 4);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x) {
                std::array<int, 3> got = screen.rgb(wx + box.x + x, wy + box.y + y);
                uint8_t* p = view.data() + (size_t(y) * size_t(box.width) + size_t(x)) * 4;
                p[0] = uint8_t(got[0]), p[1] = uint8_t(got[1]), p[2] = uint8_t(got[2]), p[3] = 255;
            }
        gputest::Difference d = gputest::compare(software.framebuffer(), view);
        EXPECT_LT(d.mean, 0.5) << "worst " << d.worst;
        EXPECT_LT(d.over16, 0.001);
        if (const char* keep = std::getenv("MT_KEEP_RENDERER_SHOTS")) {
            std::string name = std::string(keep) + "/window-" + c.screen + "-" + std::to_string(c.width) +
                               "x" + std::to_string(c.height);
            std::vector<uint8_t> all(size_t(box.screenWidth) * size_t(box.screenHeight) * 4);
            for (int y = 0; y < box.screenHeight; ++y)
                for (int x = 0; x < box.screenWidth; ++x) {
                    std::array<int, 3> got = screen.rgb(wx + x, wy + y);
                    uint8_t* p = all.data() + (size_t(y) * size_t(box.screenWidth) + size_t(x)) * 4;
                    p[0] = uint8_t(got[0]), p[1] = uint8_t(got[1]), p[2] = uint8_t(got[2]), p[3] = 255;
                }
            eng::Image gpuShot, softwareShot;
            gpuShot.initWithRawData(box.screenWidth, box.screenHeight, all.data());
            gpuShot.saveToFile(name + "-gpu.png");
            softwareShot.initWithRawData(box.screenWidth, box.screenHeight, want.data());
            softwareShot.saveToFile(name + "-software.png");
        }
        director->reset();
        director->setOpenGLView(nullptr);
        close();
    }
}

} // namespace
