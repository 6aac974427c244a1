#pragma once
// MIDI notes on their way from a reader thread to the main thread, bounded: a keyboard (or a
// program) sending thousands of notes a second to a main thread that cannot keep up must not grow
// memory without end. The lane holds the notes, and the main-thread queue holds at most one
// function that takes them all, so HTTP completions and host callbacks in that queue are never
// dropped. When the lane is full a note-on is dropped (the incoming one, or, for an incoming
// note-off, the newest waiting note-on); note-offs are kept, so no key is left sounding. A
// note-off that has one of the same key already waiting adds nothing and goes.
#include "engine/midi/MidiNotes.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace eng {

class NoteLane {
public:
    static constexpr size_t kCapacity = 4096;
    // Note-offs beyond the capacity: at most one per channel and key.
    static constexpr size_t kMaxLength = kCapacity + 16 * 128;

    enum class Added { Dropped, Queued, NeedsDrain };
    // Any thread. NeedsDrain: queued, and no function that takes the notes is queued yet; the
    // caller posts one and hands its ticket to it.
    Added add(const MidiNote& note, uint64_t& ticket);
    // Main thread: the waiting notes, in order. ticket: the drain's.
    std::vector<MidiNote> take(uint64_t ticket);
    // A drain that was discarded without running (the queue cleared): the next note posts another.
    void drainGone(uint64_t ticket);
    size_t length() const;
    uint64_t dropped() const;

private:
    mutable std::mutex mutex_;
    std::vector<MidiNote> notes_;
    uint64_t queuedTicket_ = 0; // 0: no drain queued
    uint64_t nextTicket_ = 1;
    uint64_t dropped_ = 0;
};

} // namespace eng
