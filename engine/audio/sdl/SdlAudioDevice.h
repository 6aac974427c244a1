#pragma once
// Sound-card output through SDL2's audio subsystem. SDL calls the source on its own audio thread;
// if the hardware wants another rate or format SDL converts, so the mixer always sees float
// stereo at the rate it asked for.
#include "engine/audio/AudioDevice.h"

#include <cstdint>

namespace eng::audio {

class SdlAudioDevice final : public AudioDevice {
public:
    static constexpr int kDefaultPeriodFrames = 256;

    SdlAudioDevice() = default;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
    ~SdlAudioDevice() override { close(); }

    bool open(int sampleRate, int periodFrames, AudioSource* source, std::string* error) override;
    void start() override;
    void stop() override;
    void close() override;

    int sampleRate() const override { return sampleRate_; }
    int periodFrames() const override { return periodFrames_; }
    bool isRealTime() const override { return true; }

private:
    static void callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    AudioSource* source_ = nullptr;
    bool prioritySet_ = false; // by the first callback, on the audio thread
    int sampleRate_ = 0;
    int periodFrames_ = 0;
};

} // namespace eng::audio
