#pragma once
// The desktop window on SDL2: shows the software framebuffer through a streaming texture and
// turns mouse, touchscreen, keyboard and window events into the frame's input. SDL's headers
// stay inside the backend.
#include "engine/platform/Window.h"

namespace eng {

// Starts SDL's video before the program launches, while the process runs few threads (the
// window's own start then finds it running). Nothing is reported: the window's start does that.
void startSdlVideo();

// Matches WindowFactory.
std::unique_ptr<Window> openSdlWindow(const std::string& title, int width, int height, std::string& error);

} // namespace eng
