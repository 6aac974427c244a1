// MIDI bytes to notes, and notes from another thread reaching the screen in front on the main
// thread only.
#include "engine/base/MainThreadQueue.h"
#include "engine/midi/MidiNotes.h"
#include "engine/midi/NoteLane.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <utility>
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

// A flood from a reader thread while the main thread is stalled: what waits stays bounded, the main
// queue holds one function for all the notes (the ordinary functions beside it are all kept),
// and no key is left sounding: only note-ons (and note-offs repeating one that waits) are dropped.
TEST(MidiNotes, AFloodIsBoundedDroppingNoteOnsAndKeepingEveryNoteOffAndEveryOtherFunction) {
    eng::MainThreadQueue::instance().clear();
    std::map<std::pair<int, int>, int> held; // (channel, key): note-ons minus note-offs delivered
    int ons = 0, offs = 0;
    int a = 0;
    eng::MidiNotes::setReceiver(&a, [&](const eng::MidiNote& n) {
        (n.on ? ons : offs) += 1;
        int& h = held[{n.channel, n.note}];
        h = n.on ? 1 : 0;
    });
    constexpr int kNotes = 100000, kOthers = 1000;
    int others = 0;
    size_t longest = 0, longestQueue = 0;
    std::thread reader([&] {
        for (int i = 0; i < kNotes; ++i) {
            eng::MidiNote n;
            const int k = i / 2; // every note-on followed by its note-off
            n.channel = k % 16;
            n.note = (k / 16) % 128;
            n.on = i % 2 == 0;
            n.velocity = n.on ? 100 : 0;
            eng::MidiNotes::post(n);
            if (i % (kNotes / kOthers) == 0) eng::MainThreadQueue::instance().post([&] { ++others; });
            longest = std::max(longest, eng::MidiNotes::waiting());
            longestQueue = std::max(longestQueue, eng::MainThreadQueue::instance().pendingCount());
        }
    });
    reader.join();
    EXPECT_LE(longest, eng::NoteLane::kMaxLength);
    EXPECT_LE(longestQueue, size_t(kOthers) + 1);
    eng::MainThreadQueue::instance().runPending();
    EXPECT_EQ(others, kOthers);
    EXPECT_GT(offs, 0);
    EXPECT_LT(ons, kNotes / 2) << "note-ons are what a flood loses";
    // Each key's last word is its note-off: none dropped that mattered.
    for (const auto& [key, h] : held)
        EXPECT_EQ(h, 0) << "channel " << key.first << " key " << key.second << " left held";
    // The lane works again at once: a note after the flood arrives.
    eng::MidiNote late;
    late.on = true;
    late.velocity = 1;
    eng::MidiNotes::post(late);
    eng::MainThreadQueue::instance().runPending();
    EXPECT_EQ(held[std::make_pair(0, 60)], 1);
    // A cleared queue (the director's reset) does not leave the lane waiting for a drain that is gone.
    eng::MidiNotes::post(late);
    eng::MainThreadQueue::instance().clear();
    const int before = ons;
    eng::MidiNotes::post(late);
    eng::MainThreadQueue::instance().runPending();
    EXPECT_EQ(ons, before + 2);
    eng::MidiNotes::clearReceiver(&a);
}

} // namespace
