#pragma once
// The narrow face of a sound output: something that asks an AudioSource for interleaved stereo
// float frames, either on its own real-time thread (a sound card) or when its owner pulls (headless).
#include <string>

namespace eng::audio {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills out[0 .. frames*2) with interleaved stereo samples. Called on the device's thread; must
    // not block or allocate.
    virtual void render(float* out, int frames) = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Prepares output at sampleRate with periodFrames per callback; false (reason in *error) when the
    // device cannot be opened. The source must outlive the device's open state.
    virtual bool open(int sampleRate, int periodFrames, AudioSource* source, std::string* error) = 0;
    virtual void start() = 0;
    // After stop() returns the source is no longer called.
    virtual void stop() = 0;
    virtual void close() = 0;

    virtual int sampleRate() const = 0;
    // Frames per callback actually granted by the device.
    virtual int periodFrames() const = 0;
    // True when the device calls the source on its own thread in real time; false when the owner
    // pulls frames (see NullAudioDevice::pull).
    virtual bool isRealTime() const = 0;
};

} // namespace eng::audio
