#pragma once
// The program from the command line to the exit code: the flags, then the platform the run
// asked for (the desktop window, or headless), which drives the frame step to the end.
#include "engine/midi/MidiInput.h"
#include "engine/platform/Window.h"

#include <functional>
#include <string>

namespace eng {

// What the runner brings from outside the engine core: the desktop backend's window, sound card
// and MIDI inputs.
struct ProgramSetup {
    std::string defaultResourceDir;
    WindowFactory openWindow;              // null: only headless runs are possible
    std::function<void()> openAudioDevice; // windowed runs: move the sound to the sound card
    MidiInputFactory openMidiInput;        // windowed runs, and headless ones with --midi
    void (*wakeWindow)() = nullptr;        // thread-safe: ends the window's wait for events
    void (*raiseWindow)() = nullptr;       // main thread: a second start asked to see the toy
    // Windowed runs, before the launch starts any thread of ours: the window system's start may
    // fork a helper (a session bus autolaunched by SDL's video), which a busy process can hang.
    void (*startWindowSystem)() = nullptr;
};

// 0 on a normal end (or --help, or a toy already running on the settings folder was raised), 1 when something
// failed at run time (the launch, the window, a screenshot), 2 for bad flags or a bad script.
int runProgram(int argc, const char* const* argv, const ProgramSetup& setup);

} // namespace eng
