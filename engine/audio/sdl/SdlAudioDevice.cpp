#include "engine/audio/sdl/SdlAudioDevice.h"

#include "engine/audio/ThreadPriority.h"
#include "engine/base/Log.h"

#include <SDL.h>

#include <cstring>

namespace eng::audio {

bool SdlAudioDevice::open(int sampleRate, int periodFrames, AudioSource* source, std::string* error) {
    close();
    if (sampleRate <= 0 || periodFrames <= 0 || !source) {
        if (error) *error = "invalid audio device configuration";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio unavailable: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(periodFrames);
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    source_ = source;
    // Only the period may change: SDL converts rate, format and channels to what we asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        if (error) *error = std::string("cannot open audio device: ") + SDL_GetError();
        source_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    prioritySet_ = false;
    sampleRate_ = have.freq;
    periodFrames_ = have.samples;
    return true;
}

void SdlAudioDevice::start() {
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::stop() {
    if (!device_) return;
    SDL_PauseAudioDevice(device_, 1);
    // Taking the device lock once waits for a callback that is still running to return.
    SDL_LockAudioDevice(device_);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_); // joins the audio thread
    device_ = 0;
    source_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::callback(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    if (!device->prioritySet_) {
        // SDL's own request (a nice value, through rtkit or as root) is not what a busy machine
        // needs: once, on this thread, ask for what the system allows an audio thread.
        device->prioritySet_ = true;
        log("audio thread priority: %s", raiseAudioThreadPriority().describe().c_str());
    }
    int frames = bytes / int(2 * sizeof(float));
    if (!device->source_) {
        std::memset(stream, 0, size_t(bytes));
        return;
    }
    device->source_->render(reinterpret_cast<float*>(stream), frames);
}

} // namespace eng::audio
