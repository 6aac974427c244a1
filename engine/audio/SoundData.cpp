#include "engine/audio/SoundData.h"

#include <algorithm>

namespace eng::audio {

SoundData toSixteenBit(const PcmData& pcm) {
    SoundData out;
    out.sampleRate = pcm.sampleRate;
    out.channels = pcm.channels;
    out.samples.resize(pcm.samples.size());
    std::transform(pcm.samples.begin(), pcm.samples.end(), out.samples.begin(), sixteenBitSample);
    return out;
}

} // namespace eng::audio
