// MIDI bytes to notes, and notes from another thread reaching the screen in front on the main
// thread only.
#include "engine/base/MainThreadQueue.h"
#include "engine/midi/MidiNotes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(MidiNotes, OnlyNoteOnsAndNoteOffsAreNotes) {
    struct Case {
        std::vector<unsigned char> bytes;
        bool note;
        int channel, number, velocity;
        bool on;
    };
    const Case cases[] = {
        {{0x90, 60, 100}, true, 0, 60, 100, true},
        {{0x9F, 127, 1}, true, 15, 127, 1, true},
        {{0x93, 64, 0}, true, 3, 64, 0, false}, // note-on at velocity 0 is a note-off
        {{0x80, 64, 90}, true, 0, 64, 0, false},
        {{0xB0, 64, 127}, false, 0, 0, 0, false},   // sustain pedal
        {{0xF8}, false, 0, 0, 0, false},            // clock
        {{0x90, 60}, false, 0, 0, 0, false},        // cut short
        {{0x90, 0x80, 100}, false, 0, 0, 0, false}, // a status byte where data belongs
        {{}, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        eng::MidiNote n;
        ASSERT_EQ(eng::MidiNotes::parse(c.bytes.data(), c.bytes.size(), n), c.note) << int(c.bytes.size());
        if (!c.note) continue;
        EXPECT_EQ(n.channel, c.channel);
        EXPECT_EQ(n.note, c.number);
        EXPECT_EQ(n.velocity, c.velocity);
        EXPECT_EQ(n.on, c.on);
    }
}

TEST(MidiNotes, PostedNotesReachTheReceiverOnTheMainThreadAndALeavingScreenClearsOnlyItself) {
    eng::MainThreadQueue::instance().clear();
    const std::thread::id main = std::this_thread::get_id();
    int first = 0, second = 0;
    bool onMain = true;
    int a = 0, b = 0; // two screens' tokens
    eng::MidiNotes::setReceiver(&a, [&](const eng::MidiNote&) { ++first; });
    eng::MidiNotes::setReceiver(&b, [&](const eng::MidiNote& n) {
        onMain = onMain && std::this_thread::get_id() == main;
        second += n.note;
    });
    eng::MidiNotes::clearReceiver(&a); // the old screen leaves after the new one came in
    std::thread reader([] {
        for (int i = 1; i <= 3; ++i) {
            eng::MidiNote n;
            n.note = i;
            n.on = true;
            eng::MidiNotes::post(n);
        }
    });
    reader.join();
    EXPECT_EQ(second, 0) << "nothing is delivered off the main thread";
    eng::MainThreadQueue::instance().runPending();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 6);
    EXPECT_TRUE(onMain);
    eng::MidiNotes::clearReceiver(&b);
    eng::MidiNotes::deliver({});
    EXPECT_EQ(second, 6);
}

} // namespace
