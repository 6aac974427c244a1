#pragma once
// Measurements of a mono sound: where it starts, how loud it is, what pitch it has.
// Header-only so that the sound tool and the content tests judge sounds the same way.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace sounds {

inline double toDb(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}
inline double fromDb(double db) {
    return std::pow(10.0, db / 20.0);
}
inline double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

inline double peakOf(const std::vector<float>& x) {
    double p = 0;
    for (float v : x)
        p = std::max(p, double(std::fabs(v)));
    return p;
}

// Index of the first sample whose magnitude reaches `threshold`, or x.size() when none does.
inline size_t firstAbove(const std::vector<float>& x, double threshold) {
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) >= threshold) return i;
    return x.size();
}

// Mixes interleaved frames down to one channel.
inline std::vector<float> toMono(const std::vector<float>& interleaved, int channels) {
    if (channels <= 1) return interleaved;
    std::vector<float> mono(interleaved.size() / size_t(channels));
    for (size_t i = 0; i < mono.size(); ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += interleaved[i * size_t(channels) + size_t(c)];
        mono[i] = float(sum / channels);
    }
    return mono;
}

// A second-order filter section, run in place over a signal.
struct Biquad {
    double b0, b1, b2, a1, a2;
    void run(std::vector<double>& y) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = out, v = out;
        }
    }
};

// The two-stage K-weighting of loudness metering (a high shelf around 1.7 kHz and a 38 Hz high pass),
// derived for any sample rate so that bass and treble instruments are compared as the ear hears them.
// Second-order high or low pass of the audio EQ cookbook at fc with quality q.
inline Biquad passSection(double fc, double q, int rate, bool highPass) {
    const double pi = 3.14159265358979323846;
    double w0 = 2 * pi * fc / rate, alpha = std::sin(w0) / (2 * q), c = std::cos(w0), a0 = 1 + alpha;
    double b1 = highPass ? -(1 + c) : 1 - c, b0 = highPass ? (1 + c) / 2 : (1 - c) / 2;
    return {b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// High shelf of the audio EQ cookbook: `gainDb` above fc, unity below.
inline Biquad highShelf(double fc, double gainDb, double q, int rate) {
    const double pi = 3.14159265358979323846;
    double a = std::pow(10.0, gainDb / 40.0), w0 = 2 * pi * fc / rate, alpha = std::sin(w0) / (2 * q);
    double c = std::cos(w0), s = 2 * std::sqrt(a) * alpha;
    double a0 = (a + 1) - (a - 1) * c + s;
    return {a * ((a + 1) + (a - 1) * c + s) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
            a * ((a + 1) + (a - 1) * c - s) / a0, 2 * ((a - 1) - (a + 1) * c) / a0,
            ((a + 1) - (a - 1) * c - s) / a0};
}

inline std::vector<double> kWeighted(const std::vector<float>& x, int rate) {
    Biquad shelf = highShelf(1681.974450955533, 3.99984385397, 0.7071752369554193, rate);
    Biquad highPass = passSection(38.13547087613982, 0.5003270373253953, rate, true);
    std::vector<double> y(x.begin(), x.end());
    shelf.run(y);
    highPass.run(y);
    return y;
}

// Loudness of a touch sound: K-weighted power over the first 400 ms after `start` (the attack and
// body a child hears on a tap), in dB on the LUFS scale. Sounds shorter than that count as silence
// for the rest of the window, since a short click does sound quieter than a ringing bar.
inline double attackLoudness(const std::vector<float>& x, int rate, size_t start) {
    std::vector<double> k = kWeighted(x, rate);
    size_t window = size_t(rate * 0.4);
    double sum = 0;
    for (size_t i = start; i < std::min(k.size(), start + window); ++i)
        sum += k[i] * k[i];
    return -0.691 + 10.0 * std::log10(std::max(sum / double(window), 1e-20));
}

// Fourth-order Butterworth high or low pass at fc.
inline std::vector<float> butterworth(const std::vector<float>& x, int rate, double fc, bool highPass) {
    std::vector<double> y(x.begin(), x.end());
    for (double q : {0.5411961001461971, 1.3065629648763766})
        passSection(fc, q, rate, highPass).run(y);
    return std::vector<float>(y.begin(), y.end());
}

// What a phone's small speaker leaves of a sound, roughly: everything above 300 Hz.
inline std::vector<float> highPassed(const std::vector<float>& x, int rate, double fc) {
    return butterworth(x, rate, fc, true);
}

// Where a phone speaker starts to play properly.
constexpr double kSmallSpeakerHz = 300.0;

// In-place radix-2 FFT; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double angle = -2 * 3.14159265358979323846 / double(len);
        std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The spectrum of `length` samples from `start` under a Hann window, zero-padded to `size` (a power
// of two); samples outside x count as silence.
inline std::vector<std::complex<double>> hannSpectrum(const std::vector<float>& x, long start, size_t length,
                                                      size_t size) {
    std::vector<std::complex<double>> bins(size);
    const double pi = 3.14159265358979323846;
    for (size_t i = 0; i < length; ++i) {
        const long at = start + long(i);
        const double v = at >= 0 && size_t(at) < x.size() ? x[size_t(at)] : 0.0;
        bins[i] = v * (0.5 - 0.5 * std::cos(2 * pi * double(i) / double(length - 1)));
    }
    fft(bins);
    return bins;
}

// Fundamental frequency of `length` samples from `start`, from the spectrum: every spectral peak
// within 30 dB of the strongest is a candidate, scored by the summed magnitude of the peaks at its
// whole multiples (itself included); the best candidate wins, and among near-equal ones the lowest.
// Tuned instruments, struck bars included, have their fundamental as a real partial, so the true
// fundamental collects its whole harmonic series, an overtone only every second or third of it,
// and a stray low peak (a piano's hammer thump) none. Period-based methods do worse here: the
// stretched overtones of pianos and the inharmonic ones of bars pull them off, and a dominant third
// partial makes them jump. The spectrum is zero-padded to under 0.7 Hz per bin and each peak refined
// by a parabola through the log magnitudes, accurate to well under a cent. Returns 0 for silence.
inline double fundamentalHz(const std::vector<float>& x, int rate, size_t start, size_t length,
                            double minHz = 40.0, double maxHz = 6000.0) {
    if (start >= x.size()) return 0;
    length = std::min(length, x.size() - start);
    if (length < 64) return 0;
    size_t n = 1;
    while (n < std::max<size_t>(length * 4, size_t(rate / 0.7)))
        n <<= 1;
    const std::vector<std::complex<double>> bins = hannSpectrum(x, long(start), length, n);
    size_t lo = std::max<size_t>(1, size_t(minHz * double(n) / rate));
    size_t hi = std::min(n / 2 - 2, size_t(maxHz * double(n) / rate));
    std::vector<double> mag(hi + 2);
    double strongest = 0;
    for (size_t k = lo - 1; k <= hi + 1; ++k) {
        mag[k] = std::abs(bins[k]);
        if (k >= lo && k <= hi) strongest = std::max(strongest, mag[k]);
    }
    if (strongest <= 0) return 0;
    struct Peak {
        double hz, mag;
    };
    std::vector<Peak> peaks; // ascending in frequency
    for (size_t k = lo; k <= hi; ++k) {
        if (mag[k] < strongest * 0.01 || mag[k] < mag[k - 1] || mag[k] < mag[k + 1]) continue;
        double a = std::log(mag[k - 1] + 1e-30), b = std::log(mag[k]), c = std::log(mag[k + 1] + 1e-30);
        double denom = a - 2 * b + c;
        double shift = denom != 0 ? 0.5 * (a - c) / denom : 0;
        peaks.push_back({(double(k) + shift) * rate / double(n), mag[k]});
    }
    std::vector<double> score(peaks.size(), 0.0);
    double best = 0;
    for (size_t c = 0; c < peaks.size(); ++c) {
        if (peaks[c].mag < strongest * 0.0316) continue; // -30 dB
        score[c] = peaks[c].mag;
        for (const Peak& p : peaks) {
            // 2% leaves room for a piano's stretched upper partials, not for a neighbouring peak.
            double h = std::round(p.hz / peaks[c].hz);
            if (h >= 2 && h <= 12 && std::fabs(p.hz - h * peaks[c].hz) <= 0.02 * h * peaks[c].hz)
                score[c] += p.mag;
        }
        best = std::max(best, score[c]);
    }
    for (size_t c = 0; c < peaks.size(); ++c)
        if (score[c] >= 0.9 * best && best > 0) return peaks[c].hz;
    return 0;
}

struct Span {
    size_t from = 0, to = 0;
};

// Mean power of back-to-back 10 ms blocks from `from`: the level envelope the time measures read.
inline std::vector<double> blockPowers(const std::vector<float>& x, int rate, size_t from) {
    const size_t block = size_t(rate / 100);
    std::vector<double> levels;
    for (size_t i = from; i + block <= x.size(); i += block) {
        double sum = 0;
        for (size_t k = i; k < i + block; ++k)
            sum += double(x[k]) * x[k];
        levels.push_back(sum / double(block));
    }
    return levels;
}

// Blocks from the first to the last one within `db` of the loudest (a power ratio of 10^(db/10)).
inline Span withinOfLoudest(const std::vector<double>& levels, double db) {
    double loudest = 0;
    for (double l : levels)
        loudest = std::max(loudest, l);
    Span s{levels.size(), 0};
    const double floor = loudest * std::pow(10.0, -db / 10.0);
    for (size_t b = 0; b < levels.size(); ++b)
        if (loudest > 0 && levels[b] >= floor) s.from = std::min(s.from, b), s.to = b + 1;
    return s;
}

// The held part of a note: from 100 ms after `start` (past a blown note's swoop and a struck one's
// strike) to where its level has fallen 20 dB below the loudest 10 ms after that, at most 1.2 s.
// The pitch a child hears is the pitch of this part, not of the attack.
inline Span heldPart(const std::vector<float>& x, int rate, size_t start) {
    const size_t block = size_t(rate / 100);
    Span s{std::min(x.size(), start + size_t(rate / 10)), 0};
    const size_t last = withinOfLoudest(blockPowers(x, rate, s.from), 20.0).to;
    s.to = std::min(s.from + last * block, s.from + size_t(rate * 1.2));
    return s;
}

// How long a sound rings: seconds from `start` to the end of its last 10 ms within `db` of its
// loudest (a struck triangle: seconds; a muted drum: a tenth of one).
inline double ringSeconds(const std::vector<float>& x, int rate, size_t start, double db = 20.0) {
    return double(withinOfLoudest(blockPowers(x, rate, start), db).to) / 100.0;
}

// How soon a sound speaks: seconds from `start` to its first 10 ms within `db` of its loudest.
inline double riseSeconds(const std::vector<float>& x, int rate, size_t start, double db = 6.0) {
    return double(withinOfLoudest(blockPowers(x, rate, start), db).from) / 100.0;
}

// The share of a sound's energy below `hz` (a fourth-order low pass): what a phone's small speaker
// loses of a drum.
inline double energyShareBelow(const std::vector<float>& x, int rate, double hz) {
    double low = 0, all = 0;
    const std::vector<float> below = butterworth(x, rate, hz, false);
    for (size_t i = 0; i < x.size(); ++i)
        low += double(below[i]) * below[i], all += double(x[i]) * x[i];
    return all > 0 ? low / all : 0;
}

// Pitch of every window along the held part: back-to-back windows of at least 120 ms and 14
// periods of the expected note; a held part shorter than one window gives one window from its
// start.
inline std::vector<double> heldPitches(const std::vector<float>& x, int rate, size_t start, double noteHz) {
    Span held = heldPart(x, rate, start);
    size_t window = size_t(rate * std::max(0.12, 14.0 / noteHz));
    std::vector<double> out;
    for (size_t at = held.from; at == held.from || at + window <= held.to; at += window)
        out.push_back(fundamentalHz(x, rate, at, window));
    return out;
}

// The pitch of the held part: the median of its windows, which a vibrato, a swoop or one stray
// window cannot pull away. (One long window would not do: a small drift of pitch spreads its peaks,
// and the harmonic score then favours a lower neighbour.)
inline double medianPitch(std::vector<double> windows) {
    if (windows.empty()) return 0;
    std::sort(windows.begin(), windows.end());
    return windows[windows.size() / 2];
}
inline double heldPitchHz(const std::vector<float>& x, int rate, size_t start, double noteHz) {
    return medianPitch(heldPitches(x, rate, start, noteHz));
}

inline double centsBetween(double hz, double reference) {
    return hz > 0 && reference > 0 ? 1200.0 * std::log2(hz / reference) : 0.0;
}

// Brightness: the magnitude-weighted mean frequency of the first 300 ms from `start`.
inline double spectralCentroidHz(const std::vector<float>& x, int rate, size_t start) {
    size_t length = std::min(size_t(rate * 0.3), x.size() > start ? x.size() - start : 0);
    if (length < 64) return 0;
    size_t n = 1;
    while (n < length)
        n <<= 1;
    const std::vector<std::complex<double>> bins = hannSpectrum(x, long(start), length, n);
    double weighted = 0, total = 0;
    for (size_t k = 1; k < n / 2; ++k) {
        double hz = double(k) * rate / double(n), m = std::abs(bins[k]);
        if (hz < 50 || hz > 10000) continue;
        weighted += hz * m;
        total += m;
    }
    return total > 0 ? weighted / total : 0;
}

// Loudness as a phone's small speaker plays it: the attack loudness of what lies above 300 Hz.
inline double speakerLoudness(const std::vector<float>& x, int rate, size_t start) {
    return attackLoudness(highPassed(x, rate, kSmallSpeakerHz), rate, start);
}

} // namespace sounds
