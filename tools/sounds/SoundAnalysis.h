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

// The two-stage K-weighting of loudness metering (a high shelf around 1.7 kHz and a 38 Hz high pass),
// derived for any sample rate so that bass and treble instruments are compared as the ear hears them.
inline std::vector<double> kWeighted(const std::vector<float>& x, int rate) {
    struct Biquad {
        double b0, b1, b2, a1, a2;
    };
    const double pi = 3.14159265358979323846;
    Biquad shelf, highPass;
    {
        double gainDb = 3.99984385397, q = 0.7071752369554193, fc = 1681.974450955533;
        double a = std::pow(10.0, gainDb / 40.0), w0 = 2 * pi * fc / rate, alpha = std::sin(w0) / (2 * q);
        double c = std::cos(w0), s = 2 * std::sqrt(a) * alpha;
        double a0 = (a + 1) - (a - 1) * c + s;
        shelf = {a * ((a + 1) + (a - 1) * c + s) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
                 a * ((a + 1) + (a - 1) * c - s) / a0, 2 * ((a - 1) - (a + 1) * c) / a0,
                 ((a + 1) - (a - 1) * c - s) / a0};
    }
    {
        double q = 0.5003270373253953, fc = 38.13547087613982;
        double w0 = 2 * pi * fc / rate, alpha = std::sin(w0) / (2 * q), c = std::cos(w0), a0 = 1 + alpha;
        highPass = {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    }
    std::vector<double> y(x.begin(), x.end());
    for (const Biquad& f : {shelf, highPass}) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            double out = f.b0 * v + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = out, v = out;
        }
    }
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
    std::vector<std::complex<double>> bins(n);
    const double pi = 3.14159265358979323846;
    for (size_t i = 0; i < length; ++i)
        bins[i] = x[start + i] * (0.5 - 0.5 * std::cos(2 * pi * double(i) / double(length - 1)));
    fft(bins);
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

} // namespace sounds
