#pragma once
// The X server going away (a session's logout) without ending the process from inside Xlib.
// Xlib's default answer to a broken connection is exit(1) on whichever thread noticed it: the
// main thread in the middle of a frame while a signal's shutdown (or another thread's exit)
// tears the same process down, two exits at once, the heap corrupted. Once outliveLoss has been
// called for a display, its loss only marks it dead (Xlib's later calls on it do nothing) and
// windowSystemLost() says so; the frame loop then ends and tears down as for a closed window.
namespace eng {

// display: the window's Xlib Display*. Main thread, before the loop runs.
void outliveX11ConnectionLoss(void* display);
// Thread-safe.
bool windowSystemLost();

} // namespace eng
