#include "engine/platform/desktop/sdl/SdlVideoDriver.h"

#include <SDL.h>

#include <cstring>

namespace eng {

bool sdlVideoDriverShows(std::string& error) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) {
        error = "no video driver";
        return false;
    }
    for (const char* invisible : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, invisible) == 0) {
            error = std::string("no display to show the window on (DISPLAY is unset or nothing answers "
                                "there, so SDL chose its \"") +
                    driver + "\" driver, which shows nothing); use --headless to run without a window";
            return false;
        }
    return true;
}

} // namespace eng
