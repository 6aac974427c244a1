#include "engine/audio/web/WebAudioDevice.h"

#include <emscripten.h>

#include <algorithm>

// The page opens its AudioContext at the mixer's rate; false when the browser has no Web Audio.
EM_JS(int, mt_page_open_sound, (int sampleRate), { return Module.page.openSound(sampleRate) ? 1 : 0; });

namespace eng::audio {

namespace {
WebAudioDevice* g_open = nullptr;
}

WebAudioDevice::~WebAudioDevice() {
    close();
}

bool WebAudioDevice::open(int sampleRate, int periodFrames, AudioSource* source, std::string* error) {
    if (!mt_page_open_sound(sampleRate)) {
        if (error) *error = "this browser has no Web Audio";
        return false;
    }
    source_ = source;
    rate_ = sampleRate;
    period_ = kPeriodFrames;
    (void)periodFrames; // the worklet's quantum is fixed
    g_open = this;
    return true;
}

void WebAudioDevice::start() {
    started_ = true;
}

void WebAudioDevice::stop() {
    started_ = false;
}

void WebAudioDevice::close() {
    stop();
    if (g_open == this) g_open = nullptr;
    source_ = nullptr;
}

bool WebAudioDevice::renderInto(float* out, int frames) {
    WebAudioDevice* d = g_open;
    if (!d || !d->started_ || !d->source_) {
        std::fill(out, out + size_t(frames) * 2, 0.0f);
        return false;
    }
    d->source_->render(out, frames);
    return true;
}

} // namespace eng::audio
