#pragma once
// The desktop window on SDL2: shows the software framebuffer through a streaming texture and
// turns mouse, touchscreen, keyboard and window events into the frame's input. SDL's headers
// stay inside the backend.
#include "engine/platform/Window.h"

namespace eng {

// Matches WindowFactory.
std::unique_ptr<Window> openSdlWindow(const std::string& title, int width, int height, std::string& error);

} // namespace eng
