#pragma once
// Headless output: no sound card and no thread. The owner pulls exactly the frames it wants
// (800 per frame at 60 fps and 48 kHz), so a headless run's mix depends only on its inputs.
#include "engine/audio/AudioDevice.h"

namespace eng::audio {

class NullAudioDevice final : public AudioDevice {
public:
    bool open(int sampleRate, int periodFrames, AudioSource* source, std::string* error) override;
    void start() override { started_ = true; }
    void stop() override { started_ = false; }
    void close() override;

    int sampleRate() const override { return sampleRate_; }
    int periodFrames() const override { return periodFrames_; }
    bool isRealTime() const override { return false; }

    // Renders frames stereo frames into out (frames * 2 floats); silence while stopped or closed.
    void pull(float* out, int frames);

private:
    AudioSource* source_ = nullptr;
    int sampleRate_ = 0;
    int periodFrames_ = 0;
    bool started_ = false;
};

} // namespace eng::audio
