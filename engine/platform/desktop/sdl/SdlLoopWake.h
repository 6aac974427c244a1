#pragma once
// Ends an SDL window's wait for events from any thread: the frame loop's waker, so a function
// queued for the main thread runs at once.
union SDL_Event;

namespace eng {

void wakeSdlLoop();

// SDL_WaitEventTimeout without SDL's own cross-thread wake-up, which on X11 writes to a second
// X connection from the waking thread: when the X server is gone, Xlib ends the process there
// (in a MIDI or HTTP thread, or the shutdown hook asking the loop to stop) while the main thread
// still runs. Here the wait polls the window's X connection (xConnection, -1 where there is none:
// SDL's own wait is used then) and an eventfd that wakeSdlLoop writes. True with an event.
bool waitForSdlEvent(SDL_Event& event, int milliseconds, int xConnection);

} // namespace eng
