// The heaviest frame of the toy: the real xylophone scene at 1136 x 640 with ten fingers
// sweeping across its bars, so every bar is struck again and again and all its note emitters
// are busy. After a few seconds of such frames, one iteration is one more frame of the same:
// Director::mainLoop(1/60), that is the scene's updates (actions, particles) and drawing it in
// software into the framebuffer. Feeding the fingers and mixing the frame's audio (done on the
// audio thread in the real program) happen outside the timed part.
#include "toy_rig.h"

#include "engine/events/TouchInput.h"
#include "engine/particles/ParticleSystemQuad.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace eng;

namespace {

constexpr int kFingers = 10;
constexpr int kSweepFrames = 240; // four seconds: the emitters reach their steady state

class Sweep {
public:
    explicit Sweep(benchrig::ToyRig& rig) : rig_(rig) {}

    // Ten fingers, each going back and forth across all the bars at its own pace and phase.
    std::vector<TouchInput::Point> points() const {
        std::vector<TouchInput::Point> out;
        for (int f = 0; f < kFingers; ++f) {
            float period = 0.9f + 0.13f * float(f); // seconds for a sweep there and back
            float phase = std::fmod(time_ / period + 0.1f * float(f), 1.0f);
            float t = phase < 0.5f ? phase * 2 : 2 - phase * 2;
            Vec2 p = rig_.alongBars(t);
            p.y += float(f % 3 - 1) * 8.0f;
            out.push_back({f + 1, p});
        }
        return out;
    }

    // Moves the fingers one frame on (the first call puts them down) and mixes a frame of sound.
    void step() {
        auto& touch = TouchInput::instance();
        if (!down_) {
            touch.touchesBegan(points());
            down_ = true;
        } else {
            touch.touchesMoved(points());
        }
        time_ += benchrig::kFrame;
        AudioEngine::renderHeadless(AudioEngine::kOutputRate / 60);
    }

private:
    benchrig::ToyRig& rig_;
    float time_ = 0;
    bool down_ = false;
};

void BM_HeaviestToyFrame(benchmark::State& state) {
    benchrig::ToyRig& toy = benchrig::sharedRig();
    toy.renderer().setThreadCount(int(state.range(0)));
    Director* director = Director::getInstance();
    Sweep sweep(toy);
    for (int i = 0; i < kSweepFrames; ++i) {
        sweep.step();
        director->mainLoop(benchrig::kFrame);
    }
    for (auto _ : state) {
        state.PauseTiming();
        sweep.step();
        state.ResumeTiming();
        director->mainLoop(benchrig::kFrame);
    }
    TouchInput::instance().cancelAll();
    director->mainLoop(benchrig::kFrame);

    // What such a frame holds.
    int emitters = 0, busy = 0, particles = 0;
    for (Node* n : toy.xylo().getChildren())
        if (auto* e = dynamic_cast<ParticleSystemQuad*>(n)) {
            ++emitters;
            busy += e->getParticleCount() > 0;
            particles += e->getParticleCount();
        }
    state.counters["threads"] = toy.renderer().threadCount();
    state.counters["emitters"] = emitters;
    state.counters["emitters_busy"] = busy;
    state.counters["particles"] = particles;
}
BENCHMARK(BM_HeaviestToyFrame)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
