#pragma once
// What note each instrument sound plays, from the table the content tools make out of the sound
// recipe ("sound-pitches.txt" in the resources): a tuned note, or a percussion-kit piece under
// its General MIDI drum number.
#include <string>

struct SoundPitch {
    enum class Kind { Unknown, Pitched, Kit };
    Kind kind = Kind::Unknown;
    int note = -1; // MIDI note (pitched) or drum number (kit)
};

// Read once, on first use; a sound missing from the table (or no table) is Unknown.
SoundPitch soundPitch(const std::string& soundName);
