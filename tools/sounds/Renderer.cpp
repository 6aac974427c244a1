#include "tools/sounds/Renderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sounds {

namespace {
constexpr int kMelodicChannel = 0;
constexpr int kDrumChannel = 9; // the General MIDI percussion channel
constexpr int kDrumBank = 128;
} // namespace

Renderer::Renderer(const std::string& soundfont, int sampleRate) : sampleRate_(sampleRate) {
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
    // Dry sound: the toy is played in a room already, and effect tails would outlast the files.
    fluid_settings_setint(settings_, "synth.reverb.active", 0);
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    fluid_settings_setnum(settings_, "synth.gain", 0.5);
    synth_ = new_fluid_synth(settings_);
    if (synth_) fontId_ = fluid_synth_sfload(synth_, soundfont.c_str(), 1);
    // The destructor does not run when a constructor throws, so both objects are released here,
    // the synth before the settings it was made from.
    if (!synth_ || fontId_ == FLUID_FAILED) {
        if (synth_) delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
        throw std::runtime_error("cannot load SoundFont " + soundfont);
    }
}

Renderer::~Renderer() {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
}

// Appends to both channels, so left.size() doubles as the current time in frames.
void Renderer::renderInto(std::vector<float>& left, std::vector<float>& right, size_t frames) {
    size_t at = left.size();
    left.resize(at + frames);
    right.resize(at + frames);
    fluid_synth_write_float(synth_, int(frames), left.data() + at, 0, 1, right.data() + at, 0, 1);
}

std::vector<float> Renderer::render(const SoundRow& row, double seconds, double cents) {
    int channel = row.bank == kDrumBank ? kDrumChannel : kMelodicChannel;
    // Silence whatever the previous note left ringing before starting this one.
    fluid_synth_system_reset(synth_);
    std::vector<float> left, right;
    renderInto(left, right, size_t(sampleRate_) / 10);
    if (fluid_synth_program_select(synth_, channel, fontId_, row.bank, row.program) != FLUID_OK)
        throw std::runtime_error(row.name + ": no preset at bank " + std::to_string(row.bank) +
                                 " programme " + std::to_string(row.program));
    // The wheel spans +-2 semitones over +-8192 steps by General MIDI default.
    double bend = std::clamp(cents, -100.0, 100.0) / 200.0 * 8192.0;
    fluid_synth_pitch_bend(synth_, channel, 8192 + int(std::lround(bend)));
    left.clear();
    right.clear();
    fluid_synth_noteon(synth_, channel, row.pressedKey(), row.velocity);
    size_t total = size_t(seconds * sampleRate_);
    size_t held = std::min(total, size_t(row.hold * sampleRate_));
    for (const SoundRow::Hit& hit : row.repeats) {
        size_t at = std::clamp(size_t(hit.at * sampleRate_), left.size(), held);
        renderInto(left, right, at - left.size());
        fluid_synth_noteon(synth_, channel, row.pressedKey(), hit.velocity);
    }
    renderInto(left, right, held - left.size());
    fluid_synth_noteoff(synth_, channel, row.pressedKey());
    renderInto(left, right, total - held);
    std::vector<float> mono(total);
    for (size_t i = 0; i < total; ++i)
        mono[i] = 0.5f * (left[i] + right[i]);
    return mono;
}

} // namespace sounds
