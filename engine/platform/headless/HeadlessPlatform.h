#pragma once
// The headless platform: no window and no sound card. An offscreen screen of the --size given,
// the null sound device mixed one frame's share per frame, no MIDI unless --midi asked for the
// runner's inputs, and a driver that runs frames back to back on a fixed clock (or, with MIDI,
// paced to the wall clock).
#include "engine/platform/Platform.h"
#include "engine/platform/Program.h"
#include "engine/platform/ProgramMain.h"
#include "engine/platform/headless/HeadlessClocks.h"

#include <memory>
#include <optional>

namespace eng {

class HeadlessPlatform final : public Platform {
public:
    // realTime: frames follow the wall clock (notes come in real time); openMidi: the inputs
    // to read then (null: none).
    HeadlessPlatform(bool realTime, MidiInputFactory openMidi);
    std::unique_ptr<Window> openWindow(const std::string& title, const Letterbox& screen,
                                       std::string& error) override;
    std::unique_ptr<MidiInput> openMidiInput() override;
    FrameClock& clock() override { return *clock_; }
    void frameDone() override;
    bool repeatable() const override { return true; }

private:
    std::unique_ptr<HeadlessClock> clock_;
    MidiInputFactory openMidi_;
};

// Runs the toy headless until it ends; the exit code.
int runHeadless(const LaunchOptions& options, std::optional<ScriptPlayer> player, const ProgramSetup& setup);

} // namespace eng
