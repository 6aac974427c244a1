#pragma once
// The program's window as the frame loop sees it; the SDL backend is the real one.
#include "engine/backends/FrameInput.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {

class GLView;
class SoftwareRenderer;

class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;
    // Everything that happened since the last call, without waiting. Touch points are converted
    // to design space through view.
    virtual void poll(const GLView& view, FrameInput& input) = 0;
    // Blocks until something happens or the time is up, then takes everything that happened,
    // as poll does. True when anything came.
    virtual bool wait(const GLView& view, FrameInput& input, int milliseconds) = 0;
    // Shows the frame; only its damage since the last present needs to go up (the caller clears it).
    virtual void present(const SoftwareRenderer& frame) = 0;
};

// Opens a window of the given title and size (in pixels); null with a reason on failure.
using WindowFactory = std::function<std::unique_ptr<DesktopWindow>(const std::string& title, int width,
                                                                   int height, std::string& error)>;

} // namespace eng
