#pragma once
// Decodes a whole Ogg Vorbis file (libogg and libvorbis), into interleaved float samples or straight into
// the 16-bit samples the player keeps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng::audio {

struct PcmData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, frames * channels values in [-1, 1]
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    double seconds() const { return sampleRate ? double(frames()) / sampleRate : 0.0; }
};

struct SoundData;

// False (with a reason in *error when given) for a missing, unreadable or non-Vorbis file.
bool decodeOggFile(const std::string& path, PcmData& out, std::string* error = nullptr);

// As the player keeps a sound: at `rate`, 16-bit (rounded as toSixteenBit rounds). A file already
// at that rate goes straight to 16-bit samples, with no float copy of the whole sound in between;
// one at another rate is decoded to float and converted with soxr (resampleTo) first.
bool decodeOggSound(const std::string& path, int rate, SoundData& out, std::string* error = nullptr);

} // namespace eng::audio
