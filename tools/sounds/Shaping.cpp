#include "tools/sounds/Shaping.h"

#include "tools/sounds/SoundAnalysis.h"

#include <algorithm>
#include <cmath>

namespace sounds {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Half a raised cosine: 0 at t = 0, 1 at t = 1, with no corner at either end.
double smoothStep(double t) {
    return 0.5 - 0.5 * std::cos(kPi * std::clamp(t, 0.0, 1.0));
}
} // namespace

double limitPeaks(std::vector<float>& x, double ceiling, int sampleRate) {
    std::vector<double> gain(x.size());
    bool any = false;
    for (size_t i = 0; i < x.size(); ++i) {
        double a = std::fabs(x[i]);
        gain[i] = a > ceiling ? ceiling / a : 1.0;
        any = any || a > ceiling;
    }
    if (!any) return 0;
    // Gain may fall at once but comes back slowly (release), and it starts falling a little ahead of
    // each peak (look-ahead), so the envelope never jumps. Both passes only ever lower the gain,
    // so every sample stays under the ceiling.
    double release = 1.0 - std::exp(-1.0 / (0.05 * sampleRate));
    for (size_t i = 1; i < gain.size(); ++i)
        gain[i] = std::min(gain[i], gain[i - 1] + (1 - gain[i - 1]) * release);
    double attackStep = 1.0 / (0.002 * sampleRate);
    for (size_t i = gain.size() - 1; i-- > 0;)
        gain[i] = std::min(gain[i], gain[i + 1] + attackStep);
    double deepest = 1.0;
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = float(x[i] * gain[i]);
        deepest = std::min(deepest, gain[i]);
    }
    return -toDb(deepest);
}

std::vector<float> withOvertones(const std::vector<float>& x, int sampleRate, double amount, double splitHz) {
    // Rectifying the bass doubles its frequency (and gives its whole series of even overtones) while
    // following its envelope; only the part above the split is added, so the bass is unchanged.
    std::vector<float> low = butterworth(x, sampleRate, splitHz, false);
    for (float& v : low)
        v = std::fabs(v);
    std::vector<float> overtones = butterworth(low, sampleRate, splitHz, true);
    std::vector<float> y = x;
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = float(y[i] + amount * overtones[i]);
    return y;
}

void skipStart(std::vector<float>& x, int sampleRate, double seconds) {
    x.erase(x.begin(), x.begin() + long(std::min(x.size(), size_t(seconds * sampleRate))));
    const size_t fade = std::min(x.size(), size_t(sampleRate / 100));
    for (size_t i = 0; i < fade; ++i)
        x[i] = float(x[i] * smoothStep(double(i) / double(fade)));
}

void slowDecay(std::vector<float>& x, int sampleRate, double dbPerSecond) {
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(x[i] * fromDb(dbPerSecond * double(i) / sampleRate));
}

namespace {
// Everything above about `fromHz` raised (or lowered) by `db`.
std::vector<float> withShelf(const std::vector<float>& x, int sampleRate, double fromHz, double db) {
    std::vector<double> y(x.begin(), x.end());
    highShelf(fromHz, db, std::sqrt(0.5), sampleRate).run(y);
    return std::vector<float>(y.begin(), y.end());
}
} // namespace

std::vector<float> withBassCut(const std::vector<float>& x, int sampleRate, double db) {
    return withShelf(x, sampleRate, 200.0, db);
}

std::vector<float> withTreble(const std::vector<float>& x, int sampleRate, double db) {
    return withShelf(x, sampleRate, 1000.0, db);
}

double matchBrightness(std::vector<float>& x, int sampleRate, double targetHz) {
    size_t onset = firstAbove(x, peakOf(x) * fromDb(-50.0));
    auto centroidWith = [&](double db) {
        return spectralCentroidHz(withTreble(x, sampleRate, db), sampleRate, onset);
    };
    // The centroid rises with the treble gain, so halving the interval finds the gain.
    double lo = -12, hi = 12;
    for (int i = 0; i < 20; ++i) {
        double mid = 0.5 * (lo + hi);
        (centroidWith(mid) < targetHz ? lo : hi) = mid;
    }
    double db = 0.5 * (lo + hi);
    x = withTreble(x, sampleRate, db);
    return db;
}

ShapeResult shapeSound(const std::vector<float>& raw, const ShapeSettings& s, double extraGainDb) {
    ShapeResult out;
    double peak = peakOf(raw);
    if (peak <= 0) return out;

    size_t onset = firstAbove(raw, peak * fromDb(s.onsetFloorDb));
    size_t lastLoud = raw.size();
    double tailFloor = peak * fromDb(s.tailFloorDb);
    while (lastLoud > onset && std::fabs(raw[lastLoud - 1]) < tailFloor)
        --lastLoud;
    const std::vector<float> trimmed(raw.begin() + long(onset), raw.begin() + long(lastLoud));

    // Loudness match and peak limiting; the limiter takes some loudness off a spiky sound, so the gain
    // is raised by what it took, as long as the limiting stays within bounds.
    auto level = [&](const std::vector<float>& y) {
        const double measured = attackLoudness(y, s.sampleRate, 0);
        double shortfall = 0;
        std::vector<float> result;
        for (int pass = 0; pass < 3; ++pass) {
            out.appliedGainDb = s.loudnessTarget + extraGainDb - measured + shortfall;
            // A very spiky sound would need so much limiting that it loses its snap: give up loudness.
            double overshootDb = toDb(peakOf(y)) + out.appliedGainDb - s.peakCeilingDb;
            if (overshootDb > s.maxLimitingDb) out.appliedGainDb -= overshootDb - s.maxLimitingDb;
            double g = fromDb(out.appliedGainDb);
            result = y;
            for (float& v : result)
                v = float(v * g);
            out.limitedDb = limitPeaks(result, fromDb(s.peakCeilingDb), s.sampleRate);
            double missing = s.loudnessTarget + extraGainDb - attackLoudness(result, s.sampleRate, 0);
            if (missing < 0.3 || overshootDb > s.maxLimitingDb) break;
            shortfall += missing;
        }
        return result;
    };
    std::vector<float> x = level(trimmed);
    // A bass sound that a phone's small speaker would all but swallow gains overtones until what
    // lies above 300 Hz is loud enough on its own.
    const double speakerFloor = s.loudnessTarget - s.speakerGapDb;
    for (int pass = 0; pass < 10 && out.overtones < s.maxOvertones; ++pass) {
        double speaker = speakerLoudness(x, s.sampleRate, 0);
        if (speaker >= speakerFloor - 0.2) break;
        double more = fromDb(speakerFloor - speaker);
        out.overtones = std::min(s.maxOvertones, out.overtones > 0 ? out.overtones * more : 0.5 * more);
        x = level(withOvertones(trimmed, s.sampleRate, out.overtones));
    }

    // Start just before the sound is clearly audible, so a tap is heard at once; the few samples of
    // pre-roll are faded in so that the cut itself does not click.
    size_t audible = firstAbove(x, fromDb(s.startFloorDbfs));
    if (audible == x.size()) return out;
    size_t preRoll = std::min(audible, size_t(s.sampleRate * 0.0005));
    x.erase(x.begin(), x.begin() + long(audible - preRoll));
    for (size_t i = 0; i < preRoll; ++i)
        x[i] = float(x[i] * smoothStep(double(i) / double(preRoll)));

    size_t silence = size_t(s.sampleRate * s.silenceSeconds);
    size_t cap = size_t(s.sampleRate * s.maxSeconds) - silence;
    if (x.size() > cap) x.resize(cap);
    size_t fade = std::min(size_t(s.sampleRate * s.fadeSeconds), x.size() / 4);
    for (size_t i = 0; i < fade; ++i) {
        size_t at = x.size() - fade + i;
        x[at] = float(x[at] * smoothStep(1.0 - double(i + 1) / double(fade)));
    }
    x.resize(x.size() + silence, 0.0f);
    out.samples = std::move(x);
    return out;
}

} // namespace sounds
