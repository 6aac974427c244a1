#pragma once
// A decoded sound as the player keeps it: 16-bit samples at the output rate. Half the memory of
// float, and 16 bits are far below what Vorbis itself leaves (its coding noise is louder than the
// rounding), so nothing audible is lost.
#include "engine/audio/OggDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::audio {

struct SoundData {
    static constexpr float kScale = 1.0f / 32768.0f; // sample value to [-1, 1)

    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    double seconds() const { return sampleRate ? double(frames()) / sampleRate : 0.0; }
};

// Rounds to the nearest 16-bit value, halves away from zero (clamped to full scale; NaN is 0).
// No libm call per sample: v * 32768 and its distance from its truncation are exact in float.
inline int16_t sixteenBitSample(float v) {
    float x = v * 32768.0f;
    x = x == x ? x : 0.0f;
    x = std::min(std::max(x, -32768.0f), 32767.0f);
    const int t = int(x);
    const float f = x - float(t);
    return int16_t(t + int(f >= 0.5f) - int(f <= -0.5f));
}

// The same for n values, four at a time.
void sixteenBitSamples(const float* in, size_t n, int16_t* out);

SoundData toSixteenBit(const PcmData& pcm);

} // namespace eng::audio
