#pragma once
// Turns a raw note into a touch sound: starts at the onset, matched loudness, limited peaks,
// a faded tail that ends in true silence.
#include <cstddef>
#include <vector>

#include "tools/sounds/SoundAnalysis.h"

namespace sounds {

struct ShapeSettings {
    int sampleRate = 44100;
    double loudnessTarget = -20.0; // attack loudness to match (see attackLoudness)
    double peakCeilingDb = -2.0;
    double maxSeconds = 2.0;       // hard cap on the finished length, silence padding included
    double maxLimitingDb = 7.0;    // beyond this much peak limiting the sound is made quieter instead
    double onsetFloorDb = -50.0;   // below the peak: where the note starts, for measuring it
    double startFloorDbfs = -32.0; // where the finished file starts: a blown note's slow swell below
                                   // this is inaudible on a tap and would only delay the sound
    double tailFloorDb = -60.0;    // below the peak: what counts as "rung out"
    double fadeSeconds = 0.25;     // longest fade at the end
    double speakerGapDb = 4.0;     // how far below the loudness target what lies above 300 Hz may be
                                   // before it is raised, so that a phone speaker still plays it
    double maxOvertones = 12.0;    // most overtones added, relative to the rectified bass
    double silenceSeconds = 0.05;  // exact zeros after the fade, longer than a Vorbis block, so the
                                   // coder's noise cannot spread into the end and it decodes to silence
};

struct ShapeResult {
    std::vector<float> samples;
    double appliedGainDb = 0; // loudness match, before limiting
    double limitedDb = 0;     // deepest gain reduction of the limiter
    double overtones = 0;     // how much of the bass's octave overtones was added (0: none)
};

ShapeResult shapeSound(const std::vector<float>& raw, const ShapeSettings& s, double extraGainDb);

// Raises (or lowers) everything above about 1 kHz by `db`.
std::vector<float> withTreble(const std::vector<float>& x, int sampleRate, double db);
// Sets the treble so that the sound's brightness (spectral centroid) is `targetHz`; returns the gain.
// Neighbouring notes that a SoundFont plays from different samples then sound alike.
double matchBrightness(std::vector<float>& x, int sampleRate, double targetHz);

// Drops the first `seconds` and fades the new start in over 10 ms: a bowed sample's slow swell is
// the player's bow, not what a child's tap should wait for.
void skipStart(std::vector<float>& x, int sampleRate, double seconds);
// Raises the gain steadily by `dbPerSecond`, so the sound decays that much more slowly: a triangle
// whose SoundFont sample was damped after a quarter of a second rings for seconds.
void slowDecay(std::vector<float>& x, int sampleRate, double dbPerSecond);

// Raises everything above about 200 Hz by `db` (the loudness match then lowers the whole again, so
// the bass is what is cut).
std::vector<float> withBassCut(const std::vector<float>& x, int sampleRate, double db);

// Adds `amount` times the overtones above `splitHz` of what the sound has below it (its octave and
// above): by default the bass a phone's speaker cannot play.
std::vector<float> withOvertones(const std::vector<float>& x, int sampleRate, double amount,
                                 double splitHz = kSmallSpeakerHz);

// Lowers gain just before and after peaks so that no sample exceeds `ceiling`; returns the deepest
// reduction in dB (0 when nothing was above the ceiling).
double limitPeaks(std::vector<float>& x, double ceiling, int sampleRate);

} // namespace sounds
