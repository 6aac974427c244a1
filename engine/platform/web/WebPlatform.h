#pragma once
// The web platform: the page's canvas, the AudioWorklet, Web MIDI, the wall clock, and a driver
// that the page calls once per animation frame. Nothing blocks: where the desktop waits on its
// window, the page is told how long it may leave the toy alone (no callbacks while it rests).
#include "engine/platform/Platform.h"
#include "engine/platform/Program.h"
#include "engine/platform/desktop/WindowClock.h"

#include <string>
#include <vector>

namespace eng {

class WebPlatform final : public Platform {
public:
    std::unique_ptr<Window> openWindow(const std::string& title, const Letterbox& screen,
                                       std::string& error) override;
    void startSound() override;
    std::unique_ptr<MidiInput> openMidiInput() override;
    FrameClock& clock() override { return clock_; }
    void (*waker() const)() override;

private:
    WindowClock clock_;
};

// The page's half of the frame loop.
namespace web {

// Launches the toy on a canvas of width x height device pixels with the program's flags (the
// page's, e.g. --scene Xylo). False with a reason on failure.
bool start(int width, int height, const std::vector<std::string>& args, std::string& error);
// One frame at the page's clock (milliseconds). Returns when the next one is wanted: 0 at the
// next animation frame; a positive number of milliseconds for a rest that any event ends; -2
// when only an event (the page shown again) brings the next; -1 once the run has ended.
double frame(double nowMs);
// The page handed over input between frames: it reaches the toy now, as on the desktop, so a
// touch starts its sound before the next animation frame. False when a frame must handle it.
bool inputArrived(double nowMs);

} // namespace web

} // namespace eng
