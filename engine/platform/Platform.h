#pragma once
// What a program runs on, as the frame step needs it: a backend (desktop, headless, web) hands
// one of these to Program and then drives Program::step in its own way: the desktop waits on its
// window's events, headless runs its fixed clock, a browser calls back once per frame.
#include "engine/midi/MidiInput.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/Window.h"

#include <memory>
#include <string>

namespace eng {

class Platform {
public:
    virtual ~Platform() = default;
    // Once the application has launched: where the frames go, the view at the launch ratio
    // inside it. Null with a reason on failure.
    virtual std::unique_ptr<Window> openWindow(const std::string& title, const Letterbox& screen,
                                               std::string& error) = 0;
    // After the window: the sound device (the null device plays on where there is none).
    virtual void startSound() {}
    // Once a screen takes notes; never null (the null input reads nothing).
    virtual std::unique_ptr<MidiInput> openMidiInput() = 0;
    virtual FrameClock& clock() = 0;
    // At the end of every frame that ran (headless: the frame's share of the sound is mixed).
    virtual void frameDone() {}
    // Thread-safe: ends the window's wait for events, so a function queued for the main thread
    // runs at once. Null where nothing waits.
    virtual void (*waker() const)() { return nullptr; }
    // Runs repeat exactly: the same script gives the same pictures (note particles too).
    virtual bool repeatable() const { return false; }
    // The window can say cheaply whether input came, so the step looks for it between the
    // pieces of the frame it draws; a touch during the drawing is handed over then.
    virtual bool takesInputWhileDrawing() const { return false; }
};

} // namespace eng
