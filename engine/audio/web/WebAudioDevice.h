#pragma once
// Sound in a browser: the page's AudioWorklet plays what the mixer makes. The worklet asks for
// frames as its queue runs low and the page answers between frames, on the main thread, by
// calling renderInto(); so the mixer keeps its single-caller rule without a thread of its own.
#include "engine/audio/AudioDevice.h"

namespace eng::audio {

class WebAudioDevice final : public AudioDevice {
public:
    static constexpr int kPeriodFrames = 128; // the worklet's render quantum

    ~WebAudioDevice() override;
    bool open(int sampleRate, int periodFrames, AudioSource* source, std::string* error) override;
    void start() override;
    void stop() override;
    void close() override;
    int sampleRate() const override { return rate_; }
    int periodFrames() const override { return period_; }
    bool isRealTime() const override { return true; }

    // The open and started device's source fills out (interleaved stereo); false, and silence,
    // when none is playing.
    static bool renderInto(float* out, int frames);

private:
    AudioSource* source_ = nullptr;
    int rate_ = 0, period_ = 0;
    bool started_ = false;
};

} // namespace eng::audio
