// The heaviest frames of the toy: each instrument screen, on a 1136 x 640 window and on a
// phone's 2400 x 1080 (a 1917 x 1080 view between bars), with ten fingers sweeping across its
// keys, so every key is struck again and again and its note emitters are busy. After a few
// seconds of such frames, one iteration is one more frame of the same: Director::mainLoop(1/60),
// that is the scene's updates (actions, particles) and drawing it in software into the
// framebuffer. Feeding the fingers and mixing the frame's audio (done on the audio thread in the
// real program) happen outside the timed part. pixels_per_frame shows what each frame drew; a
// frame that drew nothing fails the run. Name: BM_HeaviestFrame/<screen>/<window>/threads:<n>,
// n = 0 for one thread per CPU.
#include "toy_rig.h"

#include "engine/events/TouchInput.h"
#include "engine/particles/ParticleSystemQuad.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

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

struct Case {
    std::string screen;
    int width, height;
};

void heaviestFrame(benchmark::State& state, const Case& c, int threads) {
    static benchrig::ToyRig* rig = nullptr;
    static std::string shown;
    const std::string key = c.screen + "/" + std::to_string(c.width) + "x" + std::to_string(c.height);
    if (!rig)
        rig = new benchrig::ToyRig(c.screen, c.width, c.height); // left for the process's end
    else if (shown != key)
        rig->show(c.screen, c.width, c.height);
    shown = key;
    benchrig::ToyRig& toy = *rig;
    Director* director = Director::getInstance();
    Sweep sweep(toy);
    toy.renderer().setThreadCount(0); // the warm-up is not measured
    for (int i = 0; i < kSweepFrames; ++i) {
        sweep.step();
        director->mainLoop(benchrig::kFrame);
    }
    toy.renderer().setThreadCount(threads);
    const uint64_t first = toy.renderer().pixelsDrawn();
    for (auto _ : state) {
        state.PauseTiming();
        sweep.step();
        const uint64_t before = toy.renderer().pixelsDrawn();
        state.ResumeTiming();
        director->mainLoop(benchrig::kFrame);
        if (toy.renderer().pixelsDrawn() == before) {
            state.SkipWithError("a frame drew no pixel");
            break;
        }
    }
    const uint64_t drawn = toy.renderer().pixelsDrawn() - first;

    // What such a frame holds.
    int emitters = 0, busy = 0, particles = 0;
    for (Node* n : toy.instrument().getChildren())
        if (auto* e = dynamic_cast<ParticleSystemQuad*>(n)) {
            ++emitters;
            busy += e->getParticleCount() > 0;
            particles += e->getParticleCount();
        }
    TouchInput::instance().cancelAll();
    director->mainLoop(benchrig::kFrame);
    state.counters["threads"] = toy.renderer().threadCount();
    state.counters["view_w"] = toy.renderer().width();
    state.counters["emitters"] = emitters;
    state.counters["emitters_busy"] = busy;
    state.counters["particles"] = particles;
    state.counters["pixels_per_frame"] =
        benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    const char* screens[] = {"Xylo",    "Drums", "Piano",  "Brass", "Perc", "Chimes",
                             "Strings", "Bells", "Guitar", "Harp",  "Sax"};
    const std::pair<int, int> windows[] = {{1136, 640}, {2400, 1080}};
    for (const auto& [w, h] : windows)
        for (const char* screen : screens)
            for (int threads : {0, 1, 2}) {
                Case c{screen, w, h};
                std::string name = "BM_HeaviestFrame/" + c.screen + "/" + std::to_string(w) + "x" +
                                   std::to_string(h) + "/threads:" + std::to_string(threads);
                benchmark::RegisterBenchmark(
                    name.c_str(), [c, threads](benchmark::State& s) { heaviestFrame(s, c, threads); })
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
