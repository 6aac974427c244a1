#pragma once
// Encodes mono samples as an Ogg Vorbis file (variable bit rate).
#include <string>
#include <vector>

namespace sounds {

// Writes `samples` (one channel, values in [-1, 1]) to `path` at Vorbis quality `quality`
// (-0.1 .. 1.0). Throws std::runtime_error when encoding or writing fails.
void writeOggVorbis(const std::string& path, const std::vector<float>& samples, int sampleRate,
                    double quality);

} // namespace sounds
