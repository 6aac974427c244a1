#pragma once
// The program's window as the frame loop sees it; the SDL backend is the real one.
#include "engine/backends/FrameInput.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {

class GLView;
class Renderer;
class SoftwareRenderer;

class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;
    // Everything that happened since the last call, without waiting. Touch points are converted
    // to design space through view.
    virtual void poll(const GLView& view, FrameInput& input) = 0;
    // Blocks for at most the given time or until something happens (used while minimised).
    virtual void wait(int milliseconds) = 0;
    virtual void present(const SoftwareRenderer& frame) = 0;
    // A renderer that draws straight into the window (the GPU), following view; null when the
    // window shows the software renderer's frames. When there is one, present() shows what it
    // drew and ignores the software frame.
    virtual Renderer* windowRenderer(const GLView& /*view*/) { return nullptr; }
};

// Opens a window of the given title and size (in pixels); null with a reason on failure.
using WindowFactory = std::function<std::unique_ptr<DesktopWindow>(const std::string& title, int width,
                                                                   int height, std::string& error)>;

} // namespace eng
