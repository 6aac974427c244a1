#pragma once
// Converts decoded sound to the output's rate once, when it is loaded, with libsoxr's very high
// quality filter, so the mixer plays every voice sample for sample and adds no images of its own.
#include "engine/audio/OggDecoder.h"

#include <string>

namespace eng::audio {

// Leaves pcm untouched when it is already at rate; false (reason in *error) if soxr fails.
bool resampleTo(PcmData& pcm, int rate, std::string* error = nullptr);

} // namespace eng::audio
