// Touch to sound: from the moment a finger reaches the engine (TouchInput::touchesBegan on a bar
// of the real xylophone) to the first output sample of the voice it starts.
//
// The model runs the real scene and the real mixer on one simulated clock counted in output
// frames at 48 kHz. The device asks for a period of 256 frames every 256 frames (the headless
// device pulled exactly then, as a sound card's callback would be called); the main loop runs a
// frame every 800 frames (60 per second). A touch arrives `phase` frames after a period was
// taken, at a different point of the main loop's frame each time. Whatever the engine does with
// it, at once or at the next main-loop frame, the clock then runs on until the voice has been
// mixed; the delay is the voice's first output frame minus the frame at which the touch came.
// The device's own buffering after the callback is the platform's and is not part of it.
//
// The timed part of an iteration is the engine's own work on the touch (hit test, starting the
// voice and the note emitters): wall time of the touchesBegan call.
#include "toy_rig.h"

#include "engine/audio/null/NullAudioDevice.h"
#include "engine/events/TouchInput.h"
#include "navigation/MTouch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace eng;

namespace {

constexpr int kPeriod = 256;
constexpr int kFramesPerLoop = benchrig::SimulatedClock::kFramesPerLoop;

void BM_TouchToSound(benchmark::State& state) {
    const int phase = int(state.range(0));
    benchrig::ToyRig& toy = benchrig::sharedRig();
    toy.renderer().setThreadCount(0);
    if (!benchrig::useNullAudio(state, kPeriod)) return;
    benchrig::SimulatedClock clock(kPeriod);

    int64_t totalDelay = 0, worstDelay = 0, bestDelay = INT64_MAX, touches = 0;
    int id = 1000;
    for (auto _ : state) {
        ++id;
        // A few periods on, phase frames after one was taken; the number of periods varies so the
        // touch lands at different points of the main loop's frame too.
        int64_t arrival = clock.nextPeriod() + kPeriod * 2 + (touches % 4) * kPeriod + phase;
        clock.runTo(arrival);
        Vec2 bar = toy.bars()[size_t(touches % int64_t(toy.bars().size()))];

        auto start = std::chrono::steady_clock::now();
        TouchInput::instance().touchesBegan({{id, bar}});
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());

        int sound = benchrig::soundOfFinger(toy.xylo(), id);
        int64_t first = -1;
        for (int64_t t = arrival; first < 0 && t < arrival + 10 * kFramesPerLoop; t += 16) {
            clock.runTo(t);
            first = sound > 0 ? AudioEngine::firstOutputFrame(sound) : -1;
        }
        if (first < 0) {
            state.SkipWithError("the touch started no voice");
            break;
        }
        int64_t delay = first - arrival;
        totalDelay += delay;
        worstDelay = std::max(worstDelay, delay);
        bestDelay = std::min(bestDelay, delay);
        ++touches;
        TouchInput::instance().touchesEnded({{id, bar}});
    }
    if (touches == 0) return;
    double perMs = AudioEngine::kOutputRate / 1000.0;
    state.counters["period"] = AudioEngine::devicePeriodFrames();
    state.counters["delay_frames"] = double(totalDelay) / double(touches);
    state.counters["delay_ms"] = double(totalDelay) / double(touches) / perMs;
    state.counters["worst_frames"] = double(worstDelay);
    state.counters["worst_ms"] = double(worstDelay) / perMs;
    state.counters["best_frames"] = double(bestDelay);
    state.counters["target_ms"] = (kPeriod + kFramesPerLoop) / perMs;
}
BENCHMARK(BM_TouchToSound)
    ->ArgName("phase")
    ->Arg(0)
    ->Arg(64)
    ->Arg(128)
    ->Arg(192)
    ->Arg(255)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
