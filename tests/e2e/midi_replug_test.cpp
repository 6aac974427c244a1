// A keyboard unplugged and plugged back quickly: its port comes back under the same name before
// the program looks at the port list again (once a second). The program must notice that the
// port it had open is gone and open the new one; before, it kept the dead input, since the name
// was still listed, and never heard the keyboard again.
#include "e2e/ProgramRun.h"
#include "e2e/TempFolder.h"

#include <gtest/gtest.h>

#ifdef MT_HAVE_MIDI_PORTS
#include "e2e/JackServer.h"

#include <rtmidi/RtMidi.h>
#endif

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

using namespace e2e;

namespace {

TEST(MidiReplug, APortRecreatedUnderItsNameWithin200MsIsOpenedAgain) {
#ifndef MT_HAVE_MIDI_PORTS
    GTEST_SKIP() << "built without RtMidi or JACK: no MIDI port to play through";
#else
    const std::string server = "mt-replug-test-" + std::to_string(getpid());
    JackServer jack(server);
    if (!jack.running()) GTEST_SKIP() << "no MIDI port can be made here: " << jack.why();
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    auto plugIn = [] {
        auto keys = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "mt-keys");
        keys->openVirtualPort("out");
        return keys;
    };
    std::unique_ptr<RtMidiOut> keys;
    try {
        keys = plugIn();
    } catch (const RtMidiError& e) {
        FAIL() << "cannot open the test's MIDI port: " << e.getMessage();
    }
    auto connectedWithin = [&](int milliseconds) {
        for (int waited = 0; waited < milliseconds; waited += 20) {
            if (jack.connections("mt-keys:out") > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };

    TempFolder folder("mt-e2e-replug");
    ProgramResult run;
    std::atomic<pid_t> pid{0};
    std::thread program([&] {
        run = runProgram(MT_BINARY_DIR "/music-toy",
                         {"--headless", "--midi", "--scene", "Piano", "--frames", "3600"},
                         {{"HOME", folder.path()},
                          {"XDG_DATA_HOME", folder.file("data")},
                          {"JACK_DEFAULT_SERVER", server}},
                         std::chrono::seconds(120), [&](pid_t p, const ProgramResult&) { pid = p; });
    });
    const bool first = connectedWithin(15000);
    // Twice, so that a look at the port list that happens to fall into the gap cannot hide it.
    std::vector<bool> again;
    for (int i = 0; first && i < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        keys.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        keys = plugIn();
        again.push_back(connectedWithin(4000));
    }
    if (pid > 0) kill(pid, SIGTERM);
    program.join();
    ASSERT_TRUE(first) << "the program never opened the test's MIDI port:\n" << run.err;
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_TRUE(again[i]) << "plugged back " << i + 1 << ": never opened again\n" << run.err;
    EXPECT_EQ(run.exitCode, 143) << run.err;
#endif
}

} // namespace
