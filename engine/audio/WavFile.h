#pragma once
// WAV files for the recorded mix: written as 32-bit float PCM (the exact samples the mixer
// produced, no rounding), read back as float from 32-bit float or 16-bit integer PCM.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace eng::audio {

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter() { close(); }

    bool open(const std::string& path, int sampleRate, int channels, std::string* error = nullptr);
    // Appends interleaved frames; false once a write has failed (the file is then incomplete).
    bool write(const float* samples, size_t frames);
    // Patches the header sizes and closes; true when every write and the header update succeeded.
    bool close();

    bool isOpen() const { return file_ != nullptr; }
    int64_t frames() const { return frames_; }

private:
    std::FILE* file_ = nullptr;
    int channels_ = 0;
    int64_t frames_ = 0;
    bool failed_ = false;
};

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

bool readWavFile(const std::string& path, WavData& out, std::string* error = nullptr);

} // namespace eng::audio
