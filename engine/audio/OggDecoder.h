#pragma once
// Decodes a whole Ogg Vorbis file into interleaved float samples (libvorbisfile).
#include <cstddef>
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

// False (with a reason in *error when given) for a missing, unreadable or non-Vorbis file.
bool decodeOggFile(const std::string& path, PcmData& out, std::string* error = nullptr);

} // namespace eng::audio
