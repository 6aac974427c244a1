// A frame of a screen where nothing moves: the real xylophone at 1136 x 640 with no finger down,
// after its first frames have drawn it. Such a frame should cost next to nothing, since the
// window shows its last picture again; this is what the loop pays 60 times a second at rest.
// Also the home screen, whose play button pulses: a small part of the picture changes each frame.
#include "toy_rig.h"

#include "instruments/XyloScene.h"
#include "navigation/PlayScene.h"

#include <benchmark/benchmark.h>

using namespace eng;

namespace {

// The scene running on the shared rig for two seconds of frames, its damage so far cleared. The
// scene is made once the rig is up: made before, the first one would find no content to read.
benchrig::ToyRig& settledOn(Scene* (*makeScene)(), int threads) {
    benchrig::ToyRig& toy = benchrig::sharedRig();
    toy.renderer().setThreadCount(threads);
    Director* director = Director::getInstance();
    director->replaceScene(makeScene());
    for (int i = 0; i < 120; ++i)
        director->mainLoop(benchrig::kFrame);
    toy.renderer().clearDamage();
    return toy;
}

void BM_StillXylophoneFrame(benchmark::State& state) {
    benchrig::ToyRig& toy = settledOn(&XyloScene::createScene, int(state.range(0)));
    Director* director = Director::getInstance();
    for (auto _ : state) {
        director->mainLoop(benchrig::kFrame);
        benchmark::DoNotOptimize(toy.renderer().hasDamage());
        toy.renderer().clearDamage();
    }
}
BENCHMARK(BM_StillXylophoneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PulsingHomeFrame(benchmark::State& state) {
    benchrig::ToyRig& toy = settledOn(&PlayScene::createScene, int(state.range(0)));
    Director* director = Director::getInstance();
    double damaged = 0;
    for (auto _ : state) {
        director->mainLoop(benchrig::kFrame);
        for (const swr::PixelRect& r : toy.renderer().damage())
            damaged += double(r.area());
        toy.renderer().clearDamage();
    }
    state.counters["damaged_share"] =
        damaged / double(state.iterations()) / double(benchrig::kWidth * benchrig::kHeight);
}
BENCHMARK(BM_PulsingHomeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
