// Every screen drawn by the software renderer and by the GPU renderer (SDL's accelerated
// renderer; under Xvfb, Mesa's software GL stands in for the GPU) must give the same picture to
// within the rounding of two different rasterisers.
#include "app/Screens.h"
#include "engine/image/Image.h"
#include "engine/render/GLView.h"
#include "engine/render/sdl/SdlGpuRenderer.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "gpu/GpuTestSupport.h"
#include "support/TempDir.h"
#include "support/ToyFixture.h"
#include "support/Xvfb.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace toytest;
using gputest::compare;
using gputest::Difference;
using gputest::SystemAllocations;

constexpr int kWidth = 1136, kHeight = 640;

class TwoRenderersTest : public ToyTest {};

TEST_F(TwoRenderersTest, EveryScreenLooksTheSameThroughBoth) {
    testsupport::TempDir fb("mt-gpu");
    testsupport::Xvfb x;
    std::string started;
    ASSERT_TRUE(x.start(fb.path(), 1280, 800, started)) << started << " (Debian package xvfb)";
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    SDL_SetHint("SDL_SHUTDOWN_DBUS_ON_QUIT", "1"); // so the leak check sees only our own leaks
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    {
        SystemAllocations system;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("two renderers", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
    }

    eng::GLView* view = eng::GLView::createWithFrameSize("Music", eng::Size(kWidth, kHeight));
    view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
    eng::Director* director = eng::Director::getInstance();
    director->setOpenGLView(view);
    setFitting(kFitWide);
    {
        eng::SoftwareRenderer software(kWidth, kHeight);
        eng::SdlGpuRenderer gpu(sdl);
        gpu.resize(kWidth, kHeight);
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
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

} // namespace
