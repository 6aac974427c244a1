// Cost of mixing with 32 voices playing, as a share of one core: the mixer renders one second of
// audio per iteration in 256-frame device periods.
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using eng::audio::Mixer;
using eng::audio::MixerCommand;
using eng::audio::PcmData;

PcmData sine(int rate, int channels, double seconds) {
    PcmData pcm;
    pcm.sampleRate = rate;
    pcm.channels = channels;
    size_t frames = size_t(seconds * rate);
    pcm.samples.resize(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm.samples[i * size_t(channels) + size_t(c)] = 0.1f * float(std::sin(0.05 * double(i) + c));
    return pcm;
}

void mix32Voices(benchmark::State& state) {
    const int rate = int(state.range(0));
    const int channels = int(state.range(1));
    eng::audio::SoundData sound = eng::audio::toSixteenBit(sine(rate, channels, 3.0));
    Mixer mixer(48000);
    for (int v = 0; v < 32; ++v) {
        MixerCommand c;
        c.type = MixerCommand::Type::Play;
        c.slot = uint16_t(v);
        c.id = v + 1;
        c.sound = &sound;
        c.loop = true;
        c.volume = 0.5f;
        c.frame = v * 997.0; // different phases, so the voices wrap at different times
        mixer.post(c);
    }
    constexpr int period = 256;
    std::vector<float> out(period * 2);
    for (auto _ : state) {
        for (int done = 0; done < 48000; done += period) {
            mixer.render(out.data(), period);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // One iteration is one second of audio: time / (iterations / 100) is the share of a core in %.
    state.counters["core_percent"] = benchmark::Counter(
        double(state.iterations()) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(mix32Voices)
    ->ArgNames({"rate", "channels"})
    ->Args({48000, 1})
    ->Args({48000, 2})
    ->Args({44100, 1})
    ->Args({44100, 2})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
