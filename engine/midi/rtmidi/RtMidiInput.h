#pragma once
// MIDI inputs through RtMidi: every input port of every backend that works here (ALSA sequencer,
// JACK), opened as it appears. A reader thread looks at the port lists about once a second, so a
// keyboard plugged in later is opened, and one unplugged is closed (and opened again when it
// comes back). RtMidi delivers each message on its input thread; notes go to MidiNotes::post
// from there and nothing else is done with them off the main thread.
#include "engine/midi/MidiInput.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace eng::midi {

class RtMidiInput : public MidiInput {
public:
    explicit RtMidiInput(std::chrono::milliseconds pollEvery = std::chrono::milliseconds(1000));
    ~RtMidiInput() override;
    bool start(std::string* error) override;
    void stop() override;

private:
    struct Ports;
    void readerLoop();

    std::chrono::milliseconds pollEvery_;
    std::unique_ptr<Ports> ports_; // touched by the reader thread only while it runs
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

} // namespace eng::midi
