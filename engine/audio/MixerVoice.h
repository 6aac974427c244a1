#pragma once
// One playing sound inside the mixer: position, resampling step, volume and the envelope that
// makes starts, pauses and stops click-free. Audio-thread only.
#include "engine/audio/SoundData.h"

#include <cstdint>

namespace eng::audio {

// Envelope lengths in output frames at 48 kHz.
constexpr int kFadeFrames = 240; // 5 ms: stop, pause, resume, forced yield, volume changes
constexpr int kOnsetFrames = 32; // 0.67 ms: recorded sounds begin at their first sample

struct MixerVoice {
    enum class Phase : uint8_t { Free, Playing, Pausing, Paused, Stopping, Finished };

    Phase phase = Phase::Free;
    bool loop = false;
    bool listed = false; // in the mixer's active list
    int id = 0;
    const int16_t* data = nullptr;
    const int8_t* quiet = nullptr; // the quiet end, from frame headFrames on; null: none
    int64_t headFrames = 0;        // frames in data
    int64_t frames = 0;            // source frames
    int stride = 1;                // source channels
    int rightOffset = 0;           // 0 for mono (both sides read channel 0), 1 otherwise
    double pos = 0.0;              // in source frames
    double step = 1.0;             // source frames per output frame
    float gain = 1.0f;             // smoothed volume
    float gainStep = 0.0f;
    int gainRemain = 0;
    float gainTarget = 1.0f;
    float env = 0.0f; // start/stop envelope
    float envStep = 0.0f;
    int envRemain = 0;
    float envTarget = 1.0f;
    int64_t firstOutputFrame = -1;

    void start(int voiceId, const SoundData& sound, int outputRate, bool looping, float volume,
               double startFrame);
    void setVolume(float volume);
    void pause();
    void resume();
    void stop();
    void seek(double frame);

    // Adds this voice into out (interleaved stereo) for up to frames frames. Afterwards phase tells
    // whether it is still sounding, paused, or finished.
    void mixInto(float* out, int frames);
};

} // namespace eng::audio
