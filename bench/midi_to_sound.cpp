// MIDI note to sound: from the moment a note-on reaches the MIDI reader (the thread RtMidi calls
// with each message) to the first output sample of the voice it starts on the real xylophone.
//
// The same model as touch to sound: the real scene and the real mixer on one simulated clock in
// output frames at 48 kHz, the device taking a period of 256 frames every 256 frames, the main
// loop running a frame every 800. The note is posted from a reader thread of its own `phase`
// frames after a main-loop frame started, exactly as the RtMidi backend posts it. The post wakes
// the window loop, which runs the main-thread queue between frames at once (as it hands over a
// touch), so the key is pressed on arrival and the next period mixes the voice. The delay is the
// voice's first output frame minus the note's arrival.
#include "toy_rig.h"

#include "engine/audio/null/NullAudioDevice.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/midi/MidiNotes.h"
#include "navigation/MTouch.h"
#include "navigation/MidiFingers.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

using namespace eng;

namespace {

constexpr int kPeriod = 256;
constexpr int kFramesPerLoop = benchrig::SimulatedClock::kFramesPerLoop;

void postFromReaderThread(int note, bool on) {
    std::thread reader([note, on] {
        MidiNote n;
        n.note = note;
        n.velocity = on ? 100 : 0;
        n.on = on;
        n.arrival = std::chrono::steady_clock::now();
        MidiNotes::post(n);
    });
    reader.join();
}

void BM_MidiToSound(benchmark::State& state) {
    const int phase = int(state.range(0));
    benchrig::ToyRig& toy = benchrig::sharedRig();
    toy.renderer().setThreadCount(0);
    if (!benchrig::useNullAudio(state, kPeriod)) return;
    benchrig::SimulatedClock clock(kPeriod);
    const int scale[] = {72, 74, 76, 77, 79, 81, 83, 84}; // the xylophone's bars
    int64_t total = 0, worst = 0, best = INT64_MAX, notes = 0;
    for (auto _ : state) {
        const int note = scale[notes % 8];
        // A few loop frames on, phase frames into one; the periods fall at varying points of it.
        int64_t arrival = clock.nextLoop() + kFramesPerLoop * (1 + notes % 3) + phase;
        clock.runTo(arrival);
        postFromReaderThread(note, true);
        MainThreadQueue::instance().runPending(); // the woken loop, between frames
        const int finger = MidiFingers::fingerId(0, note);
        int64_t first = -1;
        for (int64_t t = arrival; first < 0 && t < arrival + 4 * kFramesPerLoop; t += 16) {
            clock.runTo(t);
            int sound = benchrig::soundOfFinger(toy.xylo(), finger);
            first = sound > 0 ? AudioEngine::firstOutputFrame(sound) : -1;
        }
        if (first < 0) {
            state.SkipWithError("the note started no voice");
            break;
        }
        int64_t delay = first - arrival;
        total += delay, worst = std::max(worst, delay), best = std::min(best, delay), ++notes;
        postFromReaderThread(note, false);
        clock.runTo(clock.now() + kFramesPerLoop);
    }
    if (notes == 0) return;
    const double perMs = AudioEngine::kOutputRate / 1000.0;
    state.counters["period"] = AudioEngine::devicePeriodFrames();
    state.counters["delay_ms"] = double(total) / double(notes) / perMs;
    state.counters["worst_ms"] = double(worst) / perMs;
    state.counters["best_ms"] = double(best) / perMs;
    state.counters["worst_frames"] = double(worst);
}
BENCHMARK(BM_MidiToSound)->ArgName("phase")->Arg(0)->Arg(200)->Arg(400)->Arg(600)->Arg(799)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
