#pragma once
// Shows the software renderer's frames in an SDL window's own surface, with no SDL renderer in
// between: where the only GL is a software rasteriser this is the cheapest way to the screen.
// Only the changed rectangles are converted into the surface's pixel format (in one pass) and
// sent to the window system; the bars are made again when the picture's edges changed.
#include "engine/screen/Letterbox.h"
#include "engine/screen/LetterboxBars.h"

#include <functional>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace eng {

class SoftwareRenderer;

class SdlSurfacePresenter {
public:
    explicit SdlSurfacePresenter(SDL_Window* window) : window_(window) {}
    // Whole: everything goes up again (an expose, say), not only the frame's damage. A large
    // damage goes up in pieces, with betweenPieces (if set) called after each but the last.
    void present(const SoftwareRenderer& frame, const Letterbox& box, bool whole,
                 const std::function<void()>& betweenPieces = {});

private:
    void copyRect(const SoftwareRenderer& frame, SDL_Surface* surface, int x0, int y0, int x1, int y1,
                  int atX, int atY) const;
    // The bars as they are now, into the surface; their rectangles.
    std::vector<SDL_Rect> fillBars(SDL_Surface* surface, const Letterbox& box) const;

    SDL_Window* window_;
    LetterboxBars bars_;
    SDL_Surface* shown_ = nullptr; // the surface last drawn into: a new one takes everything
    int shownW_ = 0, shownH_ = 0;
    Letterbox shownBox_;
};

} // namespace eng
