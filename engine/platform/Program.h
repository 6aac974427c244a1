#pragma once
// The desktop program from the command line to the exit code: flags, the application's launch,
// the window (or, headless, an offscreen framebuffer), the frame loop and the teardown.
#include "engine/platform/Window.h"
#include "engine/midi/MidiInput.h"

#include <functional>
#include <string>

namespace eng {

struct ProgramSetup {
    std::string defaultResourceDir;
    WindowFactory openWindow;              // null: only headless runs are possible
    std::function<void()> openAudioDevice; // windowed runs: move the sound to the sound card
    MidiInputFactory openMidiInput;        // windowed runs, and headless ones with --midi
    void (*wakeWindow)() = nullptr;        // thread-safe: ends the window's wait for events
};

// 0 on a normal end (or --help), 1 when something failed at run time (the launch, the window,
// a screenshot), 2 for bad flags or a bad script.
int runProgram(int argc, const char* const* argv, const ProgramSetup& setup);

} // namespace eng
