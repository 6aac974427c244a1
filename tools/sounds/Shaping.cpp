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

ShapeResult shapeSound(const std::vector<float>& raw, const ShapeSettings& s, double extraGainDb) {
    ShapeResult out;
    double peak = peakOf(raw);
    if (peak <= 0) return out;

    size_t onset = firstAbove(raw, peak * fromDb(s.onsetFloorDb));
    size_t lastLoud = raw.size();
    double tailFloor = peak * fromDb(s.tailFloorDb);
    while (lastLoud > onset && std::fabs(raw[lastLoud - 1]) < tailFloor)
        --lastLoud;
    std::vector<float> x(raw.begin() + long(onset), raw.begin() + long(lastLoud));

    out.appliedGainDb = s.loudnessTarget + extraGainDb - attackLoudness(x, s.sampleRate, 0);
    // A very spiky sound would need so much limiting that it loses its snap: give up loudness instead.
    double overshootDb = toDb(peakOf(x)) + out.appliedGainDb - s.peakCeilingDb;
    if (overshootDb > s.maxLimitingDb) out.appliedGainDb -= overshootDb - s.maxLimitingDb;
    double g = fromDb(out.appliedGainDb);
    for (float& v : x)
        v = float(v * g);
    out.limitedDb = limitPeaks(x, fromDb(s.peakCeilingDb), s.sampleRate);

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
