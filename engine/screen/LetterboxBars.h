#pragma once
// The bars beside (or above and below) a letterboxed view. Each row of a side bar (each column
// of a top or bottom bar) takes the colour of the view's edge next to it, smoothed along the
// edge and dimmed a little: a calm continuation of the picture rather than a black frame. The
// window and the screenshots use the same bars, so what a shot shows is what a user sees.
#include "engine/screen/Letterbox.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class SoftwareRenderer;

struct LetterboxBars {
    // How many pixels into the view make a bar row's colour: only changes this close to the
    // view's edge on a bar's side change the bars.
    static constexpr int kEdgeDepth = 3;

    // Opaque RGBA bytes, one pixel per screen row (side bars) or screen column (top and bottom
    // bars): first is the left or top bar, second the right or bottom one. Empty when the view
    // fills the screen.
    std::vector<uint8_t> first, second;

    // From the view's finished frame (premultiplied RGBA rows, top to bottom); a frame of
    // another size than the box (the frame after a resize) is sampled proportionally.
    void update(const Letterbox& box, const uint8_t* view, size_t pitch, int viewWidth, int viewHeight);
};

} // namespace eng
