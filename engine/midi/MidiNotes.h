#pragma once
// Where MIDI notes meet the main thread. A backend posts from its own thread; the note reaches
// the receiver on the main thread at the start of the next frame, through the main-thread queue.
// One receiver at a time (the screen in front); a receiver that leaves clears only itself, so a
// screen entering before the old one has left keeps the notes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace eng {

struct MidiNote {
    int channel = 0;  // 0..15
    int note = 60;    // 0..127
    int velocity = 0; // 1..127 for a note-on; 0 for a note-off
    bool on = false;
    std::chrono::steady_clock::time_point arrival; // when the reader got it
};

class MidiNotes {
public:
    using Receiver = std::function<void(const MidiNote&)>;

    // A note-on or note-off from raw bytes (a note-on with velocity 0 is a note-off); false for
    // every other message (clock, controllers, system exclusive, short or malformed).
    static bool parse(const unsigned char* bytes, size_t size, MidiNote& out);
    // Any thread. Bounded (NoteLane): in a flood, note-ons are dropped first, note-offs kept.
    static void post(const MidiNote& note);
    // Notes posted and not yet delivered.
    static size_t waiting();
    // Main thread.
    static void setReceiver(const void* owner, Receiver receiver);
    static void clearReceiver(const void* owner);
    static bool hasReceiver();
    // Main thread: hands a note to the receiver now (what a posted note does on arrival).
    static void deliver(const MidiNote& note);
};

} // namespace eng
