#pragma once
// MIDI keyboards in a browser, through Web MIDI: the page opens every input (and those plugged in
// later) and hands each message to note(); the notes reach the toy through MidiNotes as the
// desktop's do. Where the browser has no Web MIDI, or the user says no, there is simply none.
#include "engine/midi/MidiInput.h"

namespace eng::midi {

class WebMidiInput final : public MidiInput {
public:
    ~WebMidiInput() override;
    bool start(std::string* error) override;
    void stop() override;
    // From the page: one message's bytes.
    static void message(const unsigned char* bytes, int size);
};

} // namespace eng::midi
