#include "engine/audio/SoundData.h"

#include <algorithm>
#include <cmath>

namespace eng::audio {

SoundData toSixteenBit(const PcmData& pcm) {
    SoundData out;
    out.sampleRate = pcm.sampleRate;
    out.channels = pcm.channels;
    out.samples.resize(pcm.samples.size());
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        float v = std::isnan(pcm.samples[i]) ? 0.0f : pcm.samples[i];
        out.samples[i] = int16_t(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L));
    }
    return out;
}

} // namespace eng::audio
