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
    std::vector<int16_t> samples; // interleaved: the whole sound, or its loud head
    // The frames after the last sample outside -128..127 (a decay's long quiet end, a third of the
    // instruments' seconds), the same values a byte each (withQuietTail). Empty: none.
    std::vector<int8_t> quiet;
    size_t headFrames() const { return channels ? samples.size() / size_t(channels) : 0; }
    size_t frames() const { return channels ? (samples.size() + quiet.size()) / size_t(channels) : 0; }
    double seconds() const { return sampleRate ? double(frames()) / sampleRate : 0.0; }
    int16_t at(size_t i) const { return i < samples.size() ? samples[i] : quiet[i - samples.size()]; }
};

// A copy of a decoded sound at its final size, its quiet end (whole frames, when it is long
// enough to be worth a second block) in `quiet`; every sample keeps its value.
SoundData withQuietTail(const SoundData& decoded);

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
