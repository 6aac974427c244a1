#pragma once
// Which key of an instrument a MIDI note plays, from what each key's sound plays.
// Pitched instruments: the note is folded by octaves into the instrument's range, then plays the
// key of the nearest note name (E for an E, C or D for a C sharp on a C major xylophone), of
// those the one nearest in pitch. Percussion kits: the piece with that General MIDI drum number, else a piece
// of the same kind (any tom for a tom, any cymbal for a cymbal, ...), else the notes spread over
// the pieces.
#include "helpers/SoundPitches.h"

#include <vector>

namespace midi_key_map {

// keys[i] is what key i plays; -1 when no key can play (no key has a known pitch).
int keyFor(const std::vector<SoundPitch>& keys, int note);
// The note after folding into [lowest, highest] of the pitched keys (unchanged when inside).
int foldIntoRange(const std::vector<SoundPitch>& keys, int note);

} // namespace midi_key_map
