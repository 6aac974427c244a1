// A sound's quiet end kept a byte a sample: the same values, and the voice mixes it to the same
// output, bit for bit, played through, looped, started or moved to inside the quiet end.
#include "engine/audio/MixerVoice.h"
#include "engine/audio/SoundData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using eng::audio::MixerVoice;
using eng::audio::SoundData;

// A loud tone, then its decay far below -48 dBFS (every sample -128..127), as an instrument ends.
SoundData decayingTone(int channels) {
    SoundData s;
    s.sampleRate = 48000;
    s.channels = channels;
    const int loud = 6000, quiet = 12000;
    for (int i = 0; i < loud + quiet; ++i) {
        const double amplitude = i < loud ? 12000.0 : 120.0 * std::exp(-double(i - loud) / 3000.0);
        for (int c = 0; c < channels; ++c)
            s.samples.push_back(int16_t(std::lround(amplitude * std::sin(0.05 * i + c))));
    }
    return s;
}

std::vector<float> mix(const SoundData& sound, bool loop, double startFrame, double seekTo, int periods) {
    MixerVoice v;
    v.start(1, sound, 48000, loop, 0.8f, startFrame);
    std::vector<float> out(size_t(periods) * 256 * 2, 0.0f);
    for (int p = 0; p < periods; ++p) {
        if (p == 3 && seekTo >= 0) v.seek(seekTo);
        v.mixInto(out.data() + size_t(p) * 512, 256);
    }
    return out;
}

TEST(QuietTail, KeepsEverySampleAndMixesTheSame) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const SoundData whole = decayingTone(channels);
        const SoundData split = eng::audio::withQuietTail(whole);
        ASSERT_FALSE(split.quiet.empty()) << "the decay is stored a byte a sample";
        EXPECT_LT(split.samples.size(), whole.samples.size() / 2);
        EXPECT_EQ(split.samples.size() % size_t(channels), 0u) << "whole frames";
        ASSERT_EQ(split.frames(), whole.frames());
        for (size_t i = 0; i < whole.samples.size(); ++i)
            ASSERT_EQ(split.at(i), whole.samples[i]) << "sample " << i;

        struct Case {
            const char* what;
            bool loop;
            double start, seek;
            int periods;
        };
        const Case cases[] = {
            {"played through", false, 0, -1, 80},
            {"looped three times", true, 0, -1, 220},
            {"started inside the quiet end", false, 9000, -1, 50},
            {"started just before the quiet end", false, double(split.headFrames()) - 40, -1, 50},
            {"moved back into the loud head", false, 0, 5990, 80},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(mix(split, c.loop, c.start, c.seek, c.periods),
                      mix(whole, c.loop, c.start, c.seek, c.periods));
        }
    }
}

TEST(QuietTail, LeavesLoudAndShortSoundsWhole) {
    SoundData loud = decayingTone(1);
    for (size_t i = 0; i < loud.samples.size(); ++i)
        loud.samples[i] = int16_t(i % 2 ? 1000 : -1000); // nothing quiet at the end
    SoundData shortTail = decayingTone(1);
    shortTail.samples.resize(6000 + 2000); // 2000 quiet frames: not worth a block
    SoundData silent;
    silent.sampleRate = 48000;
    silent.channels = 1;
    silent.samples.assign(20000, 0); // no loud head at all
    for (SoundData* s : {&loud, &shortTail, &silent}) {
        const SoundData same = eng::audio::withQuietTail(*s);
        EXPECT_TRUE(same.quiet.empty());
        EXPECT_EQ(same.samples, s->samples);
    }
}

} // namespace
