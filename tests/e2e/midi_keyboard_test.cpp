// A MIDI keyboard playing the real program: a JACK server on its dummy driver, a MIDI output
// port of the test's own, and the program (headless through its Java launcher, MIDI on) opening
// that port by itself. A C major scale and a C major chord go through the port; the recorded mix
// must hold each note at its pitch: the piano plays them where they are, the xylophone folds the
// notes below its bars up an octave.
#include "e2e/MixAnalysis.h"
#include "e2e/ProgramRun.h"
#include "e2e/TempFolder.h"

#include <gtest/gtest.h>

#ifdef MT_HAVE_MIDI_PORTS
#include "e2e/JackServer.h"

#include <rtmidi/RtMidi.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

using namespace e2e;

namespace {

constexpr double kStep = 0.4; // seconds from note to note of the scale
// Where around its time on the sender's clock a note is looked for in the mix: a note waits for
// the program's next frame, and on a busy machine (the whole suite beside it, a JVM, a JACK server
// that is not real-time) a stalled frame or JACK cycle holds it back further, while the note after
// it may come on time. How soon a note sounds is the benchmarks' business
// (bench/midi_to_sound.cpp); here it only has to be found, in its order, at its pitch: after the
// note before it, and before its own time plus kLate.
constexpr double kAfterPrevious = 0.05; // a note is looked for from a few frames past the one before
constexpr double kSlack = 0.12;         // the first note: before its onset, less than one frame
constexpr double kLate = 1.0;           // after its time: several stalled frames
constexpr double kRise = 1.5;           // a note starts where the sound near its pitch grows this much
const int kScale[] = {60, 62, 64, 65, 67, 69, 71, 72};
const int kChord[] = {60, 64, 67};

double hzOf(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

struct MidiCase {
    const char* scene;
    std::vector<int> scaleHeard, chordHeard; // what the instrument plays for kScale and kChord
};

class MidiKeyboard : public testing::TestWithParam<MidiCase> {};

TEST_P(MidiKeyboard, AScaleAndAChordThroughARealPortSoundAtTheirPitches) {
#ifndef MT_HAVE_MIDI_PORTS
    GTEST_SKIP() << "built without RtMidi or JACK: no MIDI port to play through";
#else
    const MidiCase& c = GetParam();
    // An ALSA virtual port would do as well, but needs the kernel's sequencer (/dev/snd/seq),
    // which containers rarely have; a JACK server needs nothing of the machine.
    const std::string server = "mt-midi-test-" + std::to_string(getpid());
    JackServer jack(server);
    if (!jack.running()) GTEST_SKIP() << "no MIDI port can be made here: " << jack.why();
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);

    std::unique_ptr<RtMidiOut> keys;
    try {
        keys = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "mt-keys");
        keys->openVirtualPort("out");
    } catch (const RtMidiError& e) {
        FAIL() << "cannot open the test's MIDI port: " << e.getMessage();
    }

    TempFolder folder("mt-e2e-midi");
    ProgramResult run;
    std::thread program([&] {
        run = runProgram(MT_BINARY_DIR "/music-toy",
                         {"--headless", "--midi", "--scene", c.scene, "--frames", "720", "--audio-out",
                          folder.file("mix.wav")},
                         {{"HOME", folder.path()},
                          {"XDG_DATA_HOME", folder.file("data")},
                          {"JACK_DEFAULT_SERVER", server}},
                         std::chrono::seconds(60));
    });
    // The program finds the port on its own (it looks at the port list once a second).
    bool connected = false;
    for (int i = 0; i < 200 && !connected; ++i) {
        connected = jack.connections("mt-keys:out") > 0;
        if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    auto send = [&](unsigned char status, int note, int velocity) {
        std::vector<unsigned char> m = {status, (unsigned char)note, (unsigned char)velocity};
        keys->sendMessage(&m);
    };
    // When each note-on really left (sleeps overshoot on a busy machine, and add up over the scale).
    std::vector<double> sentAt;
    const auto sendStart = std::chrono::steady_clock::now();
    auto sentNow = [&] {
        sentAt.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - sendStart).count());
    };
    if (connected) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // past the loading screen
        for (int n : kScale) {
            sentNow();
            send(0x90, n, 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(int(kStep * 700)));
            send(0x80, n, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(int(kStep * 300)));
        }
        sentNow();
        for (int n : kChord)
            send(0x90, n, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        for (int n : kChord)
            send(0x90, n, 0); // note-on at velocity 0: the usual note-off
    }
    program.join();
    ASSERT_TRUE(connected) << "the program never opened the test's MIDI port:\n" << run.err;
    ASSERT_TRUE(run.started) << run.startError;
    ASSERT_EQ(run.exitCode, 0) << run.err;

    Mix mix;
    std::string error;
    ASSERT_TRUE(readMix(folder.file("mix.wav"), mix, error)) << error;
    const std::vector<float>& mono = mix.mono;
    std::vector<double> onsets = onsetTimes(mono, mix.sampleRate);
    ASSERT_FALSE(onsets.empty()) << "the notes made no sound";
    // The scale's first note starts the music; the others come on the sender's clock after it
    // (the run keeps to the wall clock): each must be found as the strongest pitch its start adds.
    const double first = onsets[0];
    // Only where the sound around the note's pitch grows: while notes only ring on, the strongest
    // pitch they "add" is whatever their decay leaves, and can be anything.
    auto strongestAdded = [&](double t, double want) {
        const AroundTime at = around(mono, mix.sampleRate, t);
        if (bandRise(at, want / 1.35, want * 1.35) < kRise) return 0.0;
        std::vector<double> heard = addedPitches(at, 1, want / 1.35, want * 1.35);
        return heard.empty() ? 0.0 : heard[0];
    };
    // What the run looked like, for a failure's message: when each note left, where it was found.
    std::string story;
    auto tell = [&](const char* what, double t) {
        story += std::string("  ") + what + " " + std::to_string(t) + " s\n";
    };
    for (size_t i = 0; i < sentAt.size(); ++i)
        tell(("sent " + std::to_string(i + 1)).c_str(), sentAt[i] - sentAt[0]);
    // Each note is looked for after the one before it, where that one was found: a late note
    // delays what it is measured from, but no lateness adds up over the scale.
    double foundAt = first;
    for (size_t i = 0; i < std::size(kScale); ++i) {
        const double want = hzOf(c.scaleHeard[i]);
        const double expectedAt = i == 0 ? first : foundAt + (sentAt[i] - sentAt[i - 1]);
        double heard = 0, t = i == 0 ? first - kSlack : foundAt + kAfterPrevious;
        for (; t <= expectedAt + kLate; t += 0.005)
            if (std::fabs((heard = strongestAdded(t, want)) / want - 1) <= 0.03) break;
        const bool found = std::fabs(heard / want - 1) <= 0.03;
        foundAt = found ? t : expectedAt;
        tell(found ? "found" : "missed", foundAt);
        EXPECT_TRUE(found) << "scale note " << i + 1 << " near " << expectedAt << " s: heard " << heard
                           << " Hz, wanted " << want << "\n"
                           << story;
    }
    // The chord: its three notes as the three strongest pitches its start adds.
    const double chordAt = foundAt + (sentAt[std::size(kScale)] - sentAt[std::size(kScale) - 1]);
    const double low = hzOf(c.chordHeard[0]) / 1.3, high = hzOf(c.chordHeard[2]) * 1.15;
    auto chordMatches = [&](const std::vector<double>& heard) {
        if (heard.size() != std::size(kChord)) return false;
        for (size_t i = 0; i < heard.size(); ++i)
            if (std::fabs(heard[i] / hzOf(c.chordHeard[i]) - 1) > 0.03) return false;
        return true;
    };
    std::vector<double> chord;
    for (double t = foundAt + kAfterPrevious; t <= chordAt + kLate && !chordMatches(chord); t += 0.005) {
        const AroundTime at = around(mono, mix.sampleRate, t);
        if (bandRise(at, low, high) < kRise) continue;
        chord = addedPitches(at, std::size(kChord), low, high);
        std::sort(chord.begin(), chord.end());
    }
    std::string heard;
    for (double hz : chord)
        heard += " " + std::to_string(hz);
    EXPECT_TRUE(chordMatches(chord)) << "the chord is not in the mix between " << foundAt + kAfterPrevious
                                     << " and " << chordAt + kLate << " s; last heard:" << heard << " Hz\n"
                                     << story;
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Instruments, MidiKeyboard,
    testing::Values(
        // The piano has C4..E5: the notes play where they are.
        MidiCase{"Piano", {60, 62, 64, 65, 67, 69, 71, 72}, {60, 64, 67}},
        // The xylophone has C5..C6: the notes below fold up an octave; C5 is its own bar.
        MidiCase{"Xylo", {72, 74, 76, 77, 79, 81, 83, 72}, {72, 76, 79}}),
    [](const auto& info) { return std::string(info.param.scene); });

} // namespace
