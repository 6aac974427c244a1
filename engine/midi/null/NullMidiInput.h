#pragma once
// No MIDI: headless and scripted runs, where a keyboard on the desk must not play into a test.
#include "engine/midi/MidiInput.h"

namespace eng::midi {

class NullMidiInput : public MidiInput {
public:
    bool start(std::string*) override { return true; }
    void stop() override {}
};

} // namespace eng::midi
