#pragma once
// A decoded sound as the player keeps it: 16-bit samples at the output rate. Half the memory of
// float, and 16 bits are far below what Vorbis itself leaves (its coding noise is louder than the
// rounding), so nothing audible is lost.
#include "engine/audio/OggDecoder.h"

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
// In double, where v * 32768 +- 0.5 is exact: no call into libm per sample.
inline int16_t sixteenBitSample(float v) {
    double d = double(v) * 32768.0;
    d = d >= 32767.0 ? 32767.0 : d > -32768.0 ? d : d < 0.0 ? -32768.0 : 0.0;
    return int16_t(int(d + (d >= 0.0 ? 0.5 : -0.5)));
}

SoundData toSixteenBit(const PcmData& pcm);

} // namespace eng::audio
