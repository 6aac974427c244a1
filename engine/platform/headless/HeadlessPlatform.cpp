#include "engine/platform/headless/HeadlessPlatform.h"

#include "engine/audio/AudioEngine.h"
#include "engine/midi/null/NullMidiInput.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/headless/HeadlessWindow.h"

#include <thread>

namespace eng {

HeadlessPlatform::HeadlessPlatform(bool realTime, MidiInputFactory openMidi)
    : openMidi_(realTime ? std::move(openMidi) : nullptr) {
    if (realTime)
        clock_ = std::make_unique<RealTimeClock>();
    else
        clock_ = std::make_unique<FixedStepClock>();
}

std::unique_ptr<Window> HeadlessPlatform::openWindow(const std::string&, const Letterbox& screen,
                                                     std::string&) {
    return std::make_unique<HeadlessWindow>(screen);
}

std::unique_ptr<MidiInput> HeadlessPlatform::openMidiInput() {
    // A keyboard on the desk must not play into a scripted run that did not ask for it.
    if (openMidi_) return openMidi_();
    return std::make_unique<midi::NullMidiInput>();
}

void HeadlessPlatform::frameDone() {
    AudioEngine::renderHeadless(clock_->audioFramesOwed());
}

int runHeadless(const LaunchOptions& options, std::optional<ScriptPlayer> player, const ProgramSetup& setup) {
    HeadlessPlatform platform(options.midi, setup.openMidiInput);
    Program program(options, std::move(player), platform);
    if (const int code = program.start()) return code;
    FramePacer pacer;
    for (;;) {
        const Program::Next next = program.step();
        if (next.kind == Program::Next::Kind::End) break;
        // MIDI notes come in real time: frames are paced at the director's interval then.
        if (options.midi) std::this_thread::sleep_until(pacer.next(next.interval));
    }
    return program.finish();
}

} // namespace eng
