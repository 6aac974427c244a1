#pragma once
// Where a letterboxed view's two bars lie in the window: left and right of the view, or above and
// below it (empty rectangles when the view fills the window).
#include "engine/screen/Letterbox.h"

#include <SDL.h>

#include <array>

namespace eng {

inline std::array<SDL_Rect, 2> barRects(const Letterbox& b) {
    if (b.barsAtSides())
        return {SDL_Rect{0, 0, b.x, b.screenHeight},
                SDL_Rect{b.x + b.width, 0, b.screenWidth - b.x - b.width, b.screenHeight}};
    return {SDL_Rect{0, 0, b.screenWidth, b.y},
            SDL_Rect{0, b.y + b.height, b.screenWidth, b.screenHeight - b.y - b.height}};
}

} // namespace eng
