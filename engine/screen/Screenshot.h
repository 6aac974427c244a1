#pragma once
// The screen as a user sees it, bars and all, for screenshots: what a shot shows is what the
// window shows.
#include "engine/screen/Letterbox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class SoftwareRenderer;

// The whole screen as shown: the bars, and the frame 1:1 in the view's place. Straight-alpha
// RGBA rows, top to bottom, box.screenWidth x box.screenHeight.
std::vector<uint8_t> composeScreen(const Letterbox& box, const SoftwareRenderer& frame);

// A screenshot of the whole screen: the renderer's own PNG when the view fills it, else the
// composed screen. False with a reason on failure.
bool saveScreenPNG(const SoftwareRenderer& frame, const Letterbox& box, const std::string& path,
                   std::string* error);

} // namespace eng
