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

// General MIDI's percussion channel (channel 10, counted from 0).
constexpr int kDrumChannel = 9;

// keys[i] is what key i plays; -1 when no key can play (no key has a known pitch). On the drum
// channel the kit pieces answer (an instrument with tuned keys and a kit piece, such as the
// chimes' triangle, plays that piece from there); an instrument that is all kit answers on every
// channel.
int keyFor(const std::vector<SoundPitch>& keys, int note, int channel = 0);
// The note after folding into [lowest, highest] of the pitched keys (unchanged when inside).
int foldIntoRange(const std::vector<SoundPitch>& keys, int note);

} // namespace midi_key_map
