#pragma once
// MIDI keyboards as an engine service: a backend reads the inputs on a thread of its own and
// hands every note to MidiNotes::post, which moves it to the main thread. The toy never sees the
// backend's thread.
#include <functional>
#include <memory>
#include <string>

namespace eng {

class MidiInput {
public:
    virtual ~MidiInput() = default;
    // Starts reading (and watching for inputs plugged in later). False, with a reason, when the
    // backend cannot run at all; a machine with no MIDI input is not an error.
    virtual bool start(std::string* error) = 0;
    // Stops reading and joins the reader; no note is posted after it returns.
    virtual void stop() = 0;
};

using MidiInputFactory = std::function<std::unique_ptr<MidiInput>()>;

} // namespace eng
