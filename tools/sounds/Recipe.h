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
    int velocity = 100;
    double hold = 0.5;          // seconds between note on and note off
    double length = 2.0;        // longest the finished file may be, seconds
    double gainDb = 0.0;        // correction on top of the loudness match, for timbres the meter misjudges
    double brightnessHz = 0;    // spectral centroid to match with a treble shelf (0: leave the tone alone)
    double maxLimitingDb = 7.0; // peak limiting allowed before the sound is made quieter instead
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

// Reads a recipe file; throws std::runtime_error naming the file and the bad entry.
Recipe loadRecipe(const std::string& path);

} // namespace sounds
