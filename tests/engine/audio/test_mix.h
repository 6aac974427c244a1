#pragma once
// Measures on an interleaved stereo mix, for the audio tests.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace audio_fixtures {

struct MixView {
    const std::vector<float>& s;
    size_t frames() const { return s.size() / 2; }
    float at(size_t frame, int channel) const { return s[frame * 2 + size_t(channel)]; }

    // First frame at or after from where either channel exceeds level; frames() when none.
    size_t firstAbove(float level, size_t from = 0) const {
        for (size_t i = from; i < frames(); ++i)
            if (std::fabs(at(i, 0)) > level || std::fabs(at(i, 1)) > level) return i;
        return frames();
    }
    // One past the last frame where either channel exceeds level; 0 when none.
    size_t endAbove(float level) const {
        for (size_t i = frames(); i > 0; --i)
            if (std::fabs(at(i - 1, 0)) > level || std::fabs(at(i - 1, 1)) > level) return i;
        return 0;
    }
    double rms(int channel, size_t from, size_t to) const {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(at(i, channel)) * at(i, channel);
        return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
    }
    float peak(size_t from, size_t to) const {
        float p = 0;
        for (size_t i = from; i < std::min(to, frames()); ++i)
            p = std::max({p, std::fabs(at(i, 0)), std::fabs(at(i, 1))});
        return p;
    }
    // Largest sample-to-sample step on either channel: a click shows up as a big one.
    float maxJump(size_t from, size_t to) const {
        float j = 0;
        for (size_t i = std::max<size_t>(from, 1); i < std::min(to, frames()); ++i)
            for (int c = 0; c < 2; ++c)
                j = std::max(j, std::fabs(at(i, c) - at(i - 1, c)));
        return j;
    }
    // Frequency from upward zero crossings, in Hz at 48 kHz.
    double frequency(int channel, size_t from, size_t to) const {
        size_t first = 0, last = 0, count = 0;
        for (size_t i = from + 1; i < to; ++i)
            if (at(i - 1, channel) < 0 && at(i, channel) >= 0) {
                if (count == 0) first = i;
                last = i;
                ++count;
            }
        return count > 1 ? double(count - 1) * 48000.0 / double(last - first) : 0.0;
    }
};

} // namespace audio_fixtures
