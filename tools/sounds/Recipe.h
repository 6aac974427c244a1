#pragma once
// The list of sounds to make and how to make each one.
#include <string>
#include <vector>

namespace sounds {

struct SoundRow {
    std::string name;       // file base name, such as "xylo1"
    std::string instrument; // what a reader of the docs hears, such as "xylophone"
    int bank = 0;           // 128 is the percussion kit
    int program = 0;        // General MIDI programme number (0-based)
    int note = 60;          // MIDI note; for the kit it picks the drum
    // The key pressed on the synthesizer when it is not `note`: a tubular bell's sample, played on
    // key 60, rings with the harmonic series of 72, which is what it is tuned and measured to.
    int key = -1;
    int pressedKey() const { return key >= 0 ? key : note; }
    int velocity = 100;
    double hold = 0.5;          // seconds between note on and note off
    double length = 2.0;        // longest the finished file may be, seconds
    double gainDb = 0.0;        // correction on top of the loudness match, for timbres the meter misjudges
    double brightnessHz = 0;    // spectral centroid to match with a treble shelf (0: leave the tone alone)
    double maxLimitingDb = 7.0; // peak limiting allowed before the sound is made quieter instead
    double peakCeilingDb = -2;  // the recipe's, unless the row sets its own: a short click whose
                                // loudness window is mostly silence may peak higher to sound as loud
    double skip = 0;            // seconds cut from the note's start: a bowed sample's slow swell
    double sustainDb = 0;       // dB per second the decay is slowed by: a short-cut metal ring
    double bassCutDb = 0;       // dB taken off below about 200 Hz before the loudness match: a drum's
                                // boom that a phone speaker cannot play gives way to its skin's slap
    double harmonics = 0;       // octave overtones of the note added, relative to the note itself: a
                                // sample that is nearly a pure tone gets a plucked string's brightness
    // Further strikes after the first: seconds from the first note-on and velocity (a rattle drum's
    // beads hit its heads several times per turn).
    struct Hit {
        double at;
        int velocity;
    };
    std::vector<Hit> repeats;
};

struct Recipe {
    std::string soundfont;
    int sampleRate = 44100;
    double loudnessTarget = -20.0; // attack loudness every sound is matched to
    double peakCeilingDb = -2.0;   // below the -1 dBFS limit, since lossy coding adds a little
    double quality = 0.4;          // Vorbis VBR quality
    std::vector<SoundRow> sounds;
};

// A MIDI note's name with its octave, such as "C4" for 60.
std::string noteName(int note);

// Reads a recipe file; throws std::runtime_error naming the file and the bad entry.
Recipe loadRecipe(const std::string& path);

} // namespace sounds
