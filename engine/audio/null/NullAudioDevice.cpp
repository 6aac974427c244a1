/*
 * Renders on the thread that calls pull(), from a source that open() borrows and close() lets go.
 */
#include "engine/audio/null/NullAudioDevice.h"

#include <cstring>

namespace eng::audio {

bool NullAudioDevice::open(int sampleRate, int periodFrames, AudioSource* source, std::string* error) {
    if (sampleRate <= 0 || periodFrames <= 0 || !source) {
        if (error) *error = "invalid headless audio configuration";
        return false;
    }
    sampleRate_ = sampleRate;
    periodFrames_ = periodFrames;
    source_ = source;
    return true;
}

void NullAudioDevice::close() {
    started_ = false;
    source_ = nullptr;
}

void NullAudioDevice::pull(float* out, int frames) {
    if (frames <= 0) return;
    // The buffer is filled even with nothing to play: two floats per frame, so 800 frames clear
    // 1600 floats.
    if (!started_ || !source_) {
        std::memset(out, 0, sizeof(float) * size_t(frames) * 2);
        return;
    }
    source_->render(out, frames);
}

} // namespace eng::audio
