#include "engine/platform/desktop/sdl/SdlLoopWake.h"

#include <SDL.h>

#include "engine/platform/desktop/sdl/X11ConnectionLoss.h"

#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace eng {

namespace {

int wakeFd() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

} // namespace

void wakeSdlLoop() {
    // The window ignores the event itself; its arrival is what ends the wait.
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    const uint64_t one = 1;
    if (wakeFd() >= 0) (void)!write(wakeFd(), &one, sizeof one);
}

bool waitForSdlEvent(SDL_Event& event, int milliseconds, int xConnection) {
    if (xConnection < 0 || wakeFd() < 0) return SDL_WaitEventTimeout(&event, milliseconds) != 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Whatever Xlib has read already is taken before the socket is looked at.
        SDL_PumpEvents();
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
        if (windowSystemLost()) {
            event = SDL_Event{};
            event.type = SDL_QUIT;
            return true;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fds[2] = {{xConnection, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
        if (::poll(fds, 2, int(left)) > 0 && (fds[1].revents & POLLIN)) {
            uint64_t count = 0;
            (void)!read(wakeFd(), &count, sizeof count);
        }
    }
}

} // namespace eng
