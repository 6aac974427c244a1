#include "engine/platform/desktop/DesktopPlatform.h"

#include "engine/io/FileUtils.h"
#include "engine/midi/null/NullMidiInput.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/desktop/SingleInstance.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace eng {

namespace {

constexpr double kLongestRest = 1.0; // seconds a still window sleeps at most
constexpr int kHiddenWaitMs = 100;   // a hidden window looks for its events this often

// Between frames the driver waits on the window's events, not in a sleep: touches and keys reach
// the toy as they come (a key sounds in the next audio period, not after the next frame), still
// on this thread and never inside a frame. Window changes end the wait; the frame handles them.
void waitForNextFrame(Program& program, FramePacer::Clock::time_point deadline) {
    for (;;) {
        const int ms = millisecondsUntil(deadline);
        if (ms <= 0) return;
        if (!program.waitForInput(ms)) continue;
        if (!program.handleInputBetweenFrames()) return;
    }
}

// Nothing moves and nothing is due: the driver sleeps on the window's events until the first
// timer is due (a second at most, so a change nobody announced still shows). Whatever arrives
// ends the rest: input, a queued function (the queue wakes the window), a window change.
// Returns how long it slept.
double restUntilSomethingHappens(Program& program, double seconds) {
    using Clock = FramePacer::Clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point until =
        start + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(std::min(seconds, kLongestRest)));
    for (int ms; (ms = millisecondsUntil(until)) > 0;)
        if (program.waitForInput(ms)) break;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

std::unique_ptr<Window> DesktopPlatform::openWindow(const std::string& title, const Letterbox& screen,
                                                    std::string& error) {
    return setup_.openWindow(title, screen.screenWidth, screen.screenHeight, error);
}

void DesktopPlatform::startSound() {
    if (setup_.openAudioDevice) setup_.openAudioDevice();
}

std::unique_ptr<MidiInput> DesktopPlatform::openMidiInput() {
    if (setup_.openMidiInput) return setup_.openMidiInput();
    return std::make_unique<midi::NullMidiInput>(); // a build without MIDI inputs
}

int runDesktop(const LaunchOptions& options, std::optional<ScriptPlayer> player, const ProgramSetup& setup) {
    // One toy per settings folder: a second start raises the first one's window instead. Only
    // a window that can be raised holds the folder (not the loop tests' windows). The request
    // comes on the listener's thread; the loop raises the window on this one, also while the
    // toy is hidden (minimised), when no frame runs.
    std::atomic<bool> raiseAsked{false};
    SingleInstance instance;
    const std::string folder = setup.raiseWindow ? FileUtils::getInstance().getWritablePath() : "";
    if (!instance.claim(folder)) {
        if (SingleInstance::askToRaise(folder)) {
            std::fprintf(stderr, "music-toy: already running on %s; its window was raised\n", folder.c_str());
            return 0;
        }
        std::fprintf(stderr, "music-toy: another music-toy holds %s and does not answer\n", folder.c_str());
        return 1;
    }
    instance.listen([&raiseAsked, wake = setup.wakeWindow] {
        raiseAsked = true;
        if (wake) wake();
    });
    if (setup.startWindowSystem) setup.startWindowSystem();
    DesktopPlatform platform(setup);
    Program program(options, std::move(player), platform);
    if (const int code = program.start()) return code;
    FramePacer pacer;
    for (;;) {
        if (raiseAsked.exchange(false)) setup.raiseWindow();
        const Program::Next next = program.step();
        if (next.kind == Program::Next::Kind::End) break;
        if (next.kind == Program::Next::Kind::Hidden) {
            program.waitForInput(kHiddenWaitMs);
            continue;
        }
        if (next.resumed) pacer.restart();
        const FramePacer::Clock::time_point deadline = pacer.next(next.interval);
        if (next.kind == Program::Next::Kind::Rest) {
            program.rested(restUntilSomethingHappens(program, next.restSeconds), next.interval);
            pacer.restart(); // the next frame starts now, with a frame's step
        } else {
            waitForNextFrame(program, deadline);
        }
    }
    return program.finish();
}

} // namespace eng
