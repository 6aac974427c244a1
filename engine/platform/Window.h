#pragma once
// Where a program's frames are shown and its input comes from, as the frame step sees it: the
// desktop's SDL window, the headless run's offscreen screen, the web page's canvas.
#include "engine/input/FrameInput.h"
#include "engine/screen/Letterbox.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {

class GLView;
class Renderer;
class SoftwareRenderer;

class Window {
public:
    virtual ~Window() = default;
    // Everything that happened since the last call, without waiting. Touch points are converted
    // to design space through the letterbox and view; a touch that starts in a bar is dropped.
    // A resize reports the view's new size (the launch ratio inside the new window).
    virtual void poll(const GLView& view, FrameInput& input) = 0;
    // Blocks until something happens or the time is up, then takes everything that happened,
    // as poll does. True when anything came.
    virtual bool wait(const GLView& view, FrameInput& input, int milliseconds) = 0;
    // Cheaply, without taking anything: whether poll() may have something to take. A window
    // that cannot tell says yes.
    virtual bool mayHaveInput() { return true; }
    // Shows the frame 1:1 in the view's place, with the bars beside it; only its damage since the
    // last present needs to go up (the caller clears it).
    virtual void present(const SoftwareRenderer& frame) = 0;
    // Called between the pieces a long present sends (outside the window system's calls): a
    // loop may look for input there, poll() included. A window that sends a frame in one piece
    // never calls it.
    virtual void setBetweenPieces(std::function<void()> /*fn*/) {}
    // Where the view sits in the window now.
    virtual Letterbox letterbox() const = 0;
    // A renderer that draws straight into the window (the GPU), following view; null when the
    // window shows the software renderer's frames. Once it has been taken, present() shows what
    // it drew and ignores the software frame.
    virtual Renderer* windowRenderer(const GLView& /*view*/) { return nullptr; }
};

// Opens a window of the given title and size (in pixels), its view at the launch ratio
// (Letterbox::atLaunch); null with a reason on failure.
using WindowFactory = std::function<std::unique_ptr<Window>(const std::string& title, int width, int height,
                                                            std::string& error)>;

} // namespace eng
