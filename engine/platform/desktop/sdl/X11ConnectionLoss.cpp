#include "engine/platform/desktop/sdl/X11ConnectionLoss.h"

#include <atomic>
#include <cstdio>

#ifdef MT_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace eng {

namespace {
std::atomic<bool> g_lost{false};

#ifdef MT_HAVE_X11
std::atomic<Display*> g_window{nullptr};

// Xlib's own handler exits at once; this one returns, so the display's exit handler decides.
int reportLoss(Display* display) {
    if (display != g_window.load())
        std::fprintf(stderr, "music-toy: the connection to the X server %s broke\n", DisplayString(display));
    return 0;
}

// Returning (instead of exiting) leaves the display dead: Xlib's later calls on it do nothing.
// Xlib took the display's user lock for an exit that never comes; released, so that the exit's
// own clean-up (libGLX's, say) does not wait for it forever.
void markLost(Display* display, void*) {
    g_lost.store(true);
    XUnlockDisplay(display);
}
#endif
} // namespace

void outliveX11ConnectionLoss(void* display) {
    g_lost.store(false);
#ifdef MT_HAVE_X11
    if (!display) return;
    // Other connections (another library's) keep Xlib's exit, after the message.
    g_window.store(static_cast<Display*>(display));
    XSetIOErrorHandler(&reportLoss);
    XSetIOErrorExitHandler(static_cast<Display*>(display), &markLost, nullptr);
#else
    (void)display;
#endif
}

bool windowSystemLost() {
    return g_lost.load();
}

} // namespace eng
