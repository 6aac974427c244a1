#pragma once
// The loudest chord a screen can make: several of its sounds started in the same frame, as the
// mixer adds them (mono files go to both channels unchanged). Its peak is what the mixer's
// limiter would see; the tool prints it and the content tests hold it under the limiter's knee.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace sounds {

struct Chord {
    double peak = 0;          // largest magnitude of the sum
    std::vector<size_t> keys; // which sounds, by index
};

// Of every choice of `keys` sounds (all of them when there are fewer), the one whose sum, every
// sound starting at the same sample, peaks highest. Partial sums are kept per depth, so each
// choice costs one pass over the longest sound.
inline Chord loudestChord(const std::vector<std::vector<float>>& sounds, size_t keys) {
    keys = std::min(keys, sounds.size());
    size_t longest = 0;
    for (const auto& s : sounds)
        longest = std::max(longest, s.size());
    std::vector<std::vector<float>> partial(keys + 1, std::vector<float>(longest, 0.0f));
    Chord best;
    std::vector<size_t> chosen;
    std::function<void(size_t)> choose = [&](size_t from) {
        const size_t depth = chosen.size();
        if (depth == keys) {
            double peak = 0;
            for (float v : partial[depth])
                peak = std::max(peak, double(std::fabs(v)));
            if (peak > best.peak || best.keys.empty()) best = {peak, chosen};
            return;
        }
        for (size_t i = from; i + (keys - depth) <= sounds.size(); ++i) {
            const std::vector<float>& s = sounds[i];
            std::vector<float>& sum = partial[depth + 1];
            for (size_t k = 0; k < longest; ++k)
                sum[k] = partial[depth][k] + (k < s.size() ? s[k] : 0.0f);
            chosen.push_back(i);
            choose(i + 1);
            chosen.pop_back();
        }
    };
    choose(0);
    return best;
}

} // namespace sounds
