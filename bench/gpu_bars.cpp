// What the GPU path's bars cost: the home screen (its play button pulses, so every frame changes
// the picture) in a 2400 x 1080 window drawn by the GPU renderer, with bars of 241 pixels at the
// sides. One iteration is one frame: Director::mainLoop(1/60), which draws the picture, then
//   BM_FrameSyncedByOnePixel  reading back one pixel (the wait for the GPU to finish the frame),
//   BM_FrameAndEdges          reading back the two 3-pixel-deep edge strips the bars are made of,
//   BM_FrameAndPresent        the window's whole present: edges, bars, the picture, the swap.
// Needs a display: run it under `xvfb-run -a -s "-screen 0 2400x1080x24"` (Mesa's llvmpipe then
// stands in for a GPU, so the figures are those of a CPU rasteriser, an upper bound).
#include "toy_rig.h"

#include "app/Screens.h"
#include "engine/platform/desktop/sdl/SdlWindow.h"
#include "engine/render/sdl/SdlGpuRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kWindowW = 2400, kWindowH = 1080, kEdge = 3;

class GpuHome {
public:
    GpuHome() {
        benchrig::useBuiltContent();
        for (const std::string& sheet : LoadingScene::sheetNames())
            eng::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
        setenv("MUSIC_TOY_RENDERER", "gpu", 1);
        std::string error;
        window_ = eng::openSdlWindow("Music", kWindowW, kWindowH, error);
        if (!window_) throw std::runtime_error("no window: " + error);
        const eng::Letterbox box = window_->letterbox();
        benchrig::fitApp(app_, box.width, box.height);
        view_ = eng::GLView::createWithFrameSize("Music", eng::Size(float(box.width), float(box.height)));
        view_->retain(); // past the pool's drains
        view_->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setOpenGLView(view_);
        gpu_ = dynamic_cast<eng::SdlGpuRenderer*>(window_->windowRenderer(*view_));
        if (!gpu_) throw std::runtime_error("no GPU renderer");
        director->setRenderer(gpu_);
        director->runWithScene(makeSceneNamed("Play"));
        for (int i = 0; i < 60; ++i)
            frame();
    }
    void frame() { eng::Director::getInstance()->mainLoop(benchrig::kFrame); }
    eng::SdlGpuRenderer& gpu() { return *gpu_; }
    eng::Window& window() { return *window_; }

private:
    AppShell app_;
    std::unique_ptr<eng::Window> window_;
    eng::GLView* view_ = nullptr;
    eng::SdlGpuRenderer* gpu_ = nullptr;
};

GpuHome& home() {
    static GpuHome h;
    return h;
}

void BM_FrameSyncedByOnePixel(benchmark::State& state) {
    GpuHome& h = home();
    uint8_t pixel[4];
    for (auto _ : state) {
        h.frame();
        h.gpu().readPixels(0, 0, 1, 1, pixel, 4);
    }
    state.counters["drawn"] = double(h.gpu().picturesDrawn());
}
BENCHMARK(BM_FrameSyncedByOnePixel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameAndEdges(benchmark::State& state) {
    GpuHome& h = home();
    const int w = h.gpu().width(), ht = h.gpu().height();
    std::vector<uint8_t> edges(size_t(2 * kEdge) * size_t(ht) * 4);
    for (auto _ : state) {
        h.frame();
        h.gpu().readPixels(0, 0, kEdge, ht, edges.data(), 2 * kEdge * 4);
        h.gpu().readPixels(w - kEdge, 0, kEdge, ht, edges.data() + kEdge * 4, 2 * kEdge * 4);
    }
}
BENCHMARK(BM_FrameAndEdges)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameAndPresent(benchmark::State& state) {
    GpuHome& h = home();
    eng::SoftwareRenderer unused;
    for (auto _ : state) {
        h.frame();
        h.window().present(unused);
    }
}
BENCHMARK(BM_FrameAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
