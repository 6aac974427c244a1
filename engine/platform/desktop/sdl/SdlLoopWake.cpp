#include "engine/platform/desktop/sdl/SdlLoopWake.h"

#include <SDL.h>

namespace eng {

void wakeSdlLoop() {
    // The window ignores the event itself; its arrival is what ends the wait.
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}

} // namespace eng
