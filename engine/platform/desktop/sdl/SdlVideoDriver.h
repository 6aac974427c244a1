#pragma once
// Whether the video driver SDL settled on can show a window to anybody. Without a display (DISPLAY
// unset, or its X server gone) SDL falls back to drivers that draw into memory ("offscreen",
// "dummy", "evdev"): the program would then run invisibly until killed. Runs that want no window
// ask for --headless, which opens no SDL window at all.
#include <string>

namespace eng {

// After SDL's video subsystem started. False with the reason when the driver shows nothing.
bool sdlVideoDriverShows(std::string& error);

} // namespace eng
