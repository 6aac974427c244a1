#pragma once
// The desktop platform: the runner's window (SDL), sound card and MIDI inputs, the wall clock,
// and a driver that waits on the window's events between frames and while the toy rests.
#include "engine/platform/Platform.h"
#include "engine/platform/Program.h"
#include "engine/platform/ProgramMain.h"
#include "engine/platform/desktop/WindowClock.h"

#include <optional>

namespace eng {

class DesktopPlatform final : public Platform {
public:
    explicit DesktopPlatform(const ProgramSetup& setup) : setup_(setup) {}
    std::unique_ptr<Window> openWindow(const std::string& title, const Letterbox& screen,
                                       std::string& error) override;
    void startSound() override;
    std::unique_ptr<MidiInput> openMidiInput() override;
    FrameClock& clock() override { return clock_; }
    void (*waker() const)() override { return setup_.wakeWindow; }
    bool takesInputWhileDrawing() const override { return true; }

private:
    const ProgramSetup& setup_;
    WindowClock clock_;
};

// Runs the toy in the runner's window until it ends; the exit code.
int runDesktop(const LaunchOptions& options, std::optional<ScriptPlayer> player, const ProgramSetup& setup);

} // namespace eng
