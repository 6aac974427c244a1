#pragma once
// Listening to a recorded mix: where notes start (sudden rises of energy) and which pitches
// a stretch of sound adds (peaks of the spectrum that were not there just before).
#include "engine/audio/WavFile.h"

#include "tools/sounds/SoundAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace e2e {

inline std::vector<float> monoOf(const eng::audio::WavData& wav) {
    std::vector<float> mono(wav.frames());
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < wav.channels; ++c)
            sum += wav.samples[i * size_t(wav.channels) + size_t(c)];
        mono[i] = sum / float(wav.channels);
    }
    return mono;
}

// A recorded mix, its channels averaged.
struct Mix {
    std::vector<float> mono;
    int sampleRate = 0;
};

// False with the reason when the file cannot be read as a WAV file.
inline bool readMix(const std::string& path, Mix& mix, std::string& error) {
    eng::audio::WavData wav;
    if (!eng::audio::readWavFile(path, wav, &error)) return false;
    mix.mono = monoOf(wav);
    mix.sampleRate = wav.sampleRate;
    return true;
}

// Note starts, in seconds. The signal is cut into 2.5 ms blocks; a note starts in a block whose
// energy is over ten times that of the 50 ms before it (a struck bar is at full strength at
// once, while a ringing one only fades). Starts closer than 60 ms count once.
inline std::vector<double> onsetTimes(const std::vector<float>& mono, int sampleRate) {
    const size_t block = size_t(sampleRate) / 400;
    const size_t history = 20;
    const double silence = 1e-8 * double(block); // about -80 dBFS
    std::vector<double> energy(mono.size() / block);
    for (size_t b = 0; b < energy.size(); ++b)
        for (size_t i = 0; i < block; ++i)
            energy[b] += double(mono[b * block + i]) * mono[b * block + i];
    std::vector<double> onsets;
    double lastOnset = -1;
    for (size_t b = 1; b < energy.size(); ++b) {
        size_t from = b > history ? b - history : 0;
        double before = 0;
        for (size_t j = from; j < b; ++j)
            before += energy[j];
        before /= double(b - from);
        if (energy[b] > silence && energy[b] > 10 * std::max(before, silence)) {
            // The start is the first sample of the block that is clearly above what came before.
            size_t first = b * block;
            double level = std::sqrt(std::max(before, silence) / double(block));
            while (first < (b + 1) * block && std::fabs(mono[first]) < 3 * level)
                ++first;
            double t = double(first) / sampleRate;
            if (lastOnset < 0 || t - lastOnset > 0.06) onsets.push_back(t);
            lastOnset = t;
        }
    }
    return onsets;
}

namespace detail {
// Magnitudes of a Hann-windowed stretch [start, start + length), zero-padded to size.
inline std::vector<double> magnitudes(const std::vector<float>& mono, long start, size_t length,
                                      size_t size) {
    const std::vector<std::complex<double>> a = sounds::hannSpectrum(mono, start, length, size);
    std::vector<double> m(size / 2);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = std::abs(a[i]);
    return m;
}
} // namespace detail

// The spectra of the 100 ms after a moment and of the 100 ms before it, and their bins' width:
// made once, asked whether a note starts there and which pitches it adds.
struct AroundTime {
    std::vector<double> after, before;
    double binHz;
};

inline AroundTime around(const std::vector<float>& mono, int sampleRate, double time) {
    const size_t length = size_t(sampleRate) / 10;
    const size_t size = 16384;
    const long start = long(time * sampleRate);
    return {detail::magnitudes(mono, start, length, size),
            detail::magnitudes(mono, start - long(length), length, size), double(sampleRate) / double(size)};
}

// How many times the energy between lowHz and highHz in the 100 ms after the moment exceeds that in
// the 100 ms before it: above 1 where a note starts, below where notes only ring on.
inline double bandRise(const AroundTime& at, double lowHz, double highHz) {
    const auto& [after, before, binHz] = at;
    double a = 0, b = 0;
    for (size_t i = size_t(lowHz / binHz); i < after.size() && double(i) * binHz < highHz; ++i) {
        a += after[i] * after[i];
        b += before[i] * before[i];
    }
    return b > 0 ? a / b : (a > 0 ? 1e9 : 0);
}

// The strongest pitches that the 100 ms after the moment add to the 100 ms before it, strongest
// first, in Hz, searched between lowHz and highHz; peaks within 4% of a stronger one are its
// own slope and are skipped.
inline std::vector<double> addedPitches(const AroundTime& at, size_t count, double lowHz, double highHz) {
    const auto& [after, before, binHz] = at;
    std::vector<double> added(after.size());
    for (size_t i = 0; i < added.size(); ++i)
        added[i] = std::max(0.0, after[i] - before[i]);

    struct Peak {
        double hz, height;
    };
    std::vector<Peak> peaks;
    for (size_t i = size_t(lowHz / binHz) + 1; i + 1 < added.size() && double(i) * binHz < highHz; ++i) {
        if (added[i] <= added[i - 1] || added[i] < added[i + 1]) continue;
        // Parabolic interpolation between the neighbouring bins.
        double l = added[i - 1], c = added[i], r = added[i + 1];
        double denom = l - 2 * c + r;
        double offset = denom != 0 ? 0.5 * (l - r) / denom : 0;
        peaks.push_back({(double(i) + offset) * binHz, c});
    }
    std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.height > b.height; });
    std::vector<double> chosen;
    for (const Peak& p : peaks) {
        bool near = false;
        for (double hz : chosen)
            near = near || std::fabs(p.hz / hz - 1) < 0.04;
        if (!near) chosen.push_back(p.hz);
        if (chosen.size() == count) break;
    }
    return chosen;
}

inline std::vector<double> addedPitches(const std::vector<float>& mono, int sampleRate, double time,
                                        size_t count, double lowHz, double highHz) {
    return addedPitches(around(mono, sampleRate, time), count, lowHz, highHz);
}

} // namespace e2e
