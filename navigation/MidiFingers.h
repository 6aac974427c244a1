#pragma once
// MIDI notes as fingers: a held note is one finger put down at the centre of the key it maps to
// (midi_key_map, from what each key's sound plays) and lifted at its note-off, so the key engine
// and the scene react exactly as for a touch. The note's velocity is the voice's volume. Notes
// still held when the screen leaves are lifted (cancelled) with it.
#include "engine/midi/MidiNotes.h"
#include "navigation/KeyLists.h"

#include <utility>
#include <vector>

class MidiFingers {
public:
    // Not owned: the screen's key lists, which outlive this.
    MidiFingers(KeySpriteList* keySprites, KeySoundList* keySounds);
    ~MidiFingers();

    // The screen came to the front: notes come here.
    void listen();
    // The screen leaves: held notes are lifted and notes go elsewhere.
    void leave();

    void play(const eng::MidiNote& note);
    // The key a note plays now (the sax's sounds change with its set), or -1.
    int keyFor(int note, int channel = 0) const;

    static int fingerId(int channel, int note);
    static float volumeOf(int velocity);

private:
    KeySpriteList* keySprites_;
    KeySoundList* keySounds_;
    std::vector<std::pair<int, eng::Vec2>> held_; // finger id, where it went down
};
