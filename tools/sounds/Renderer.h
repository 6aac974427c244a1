#pragma once
// Plays single notes of a SoundFont offline (no audio device) and returns the samples.
#include "tools/sounds/Recipe.h"

#include <string>
#include <vector>

#include <fluidsynth/types.h>

namespace sounds {

class Renderer {
public:
    // Throws std::runtime_error when the SoundFont cannot be loaded.
    Renderer(const std::string& soundfont, int sampleRate);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Mono samples of one note: held for row.hold seconds, then left to ring until `seconds` in all,
    // bent by `cents` (within a semitone) to correct a sample's own tuning.
    // Throws when the SoundFont has no preset at the row's bank and programme.
    std::vector<float> render(const SoundRow& row, double seconds, double cents = 0.0);

private:
    void renderInto(std::vector<float>& left, std::vector<float>& right, size_t frames);
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    int fontId_ = -1;
    int sampleRate_;
};

} // namespace sounds
