#pragma once
// How the desktop knows the toy's window: its title, its X class (what a task bar matches with
// the menu entry's StartupWMClass), its icon; F11 between a window and the full screen, the
// choice kept in the settings for the next start; and raising it when a second start asks.
#include <string>

struct SDL_Window;
union SDL_Event;

namespace eng {

struct WindowIdentity {
    std::string title;       // empty: the title the program asks for
    std::string windowClass; // empty: SDL's (the executable's name)
    std::string iconPng;     // empty or unreadable: no icon
};

// Before the window opens (the runner, once).
void setWindowIdentity(WindowIdentity identity);

// For the SDL window: before SDL's video starts, then on the new window.
void prepareSdlVideo();
void dressSdlWindow(SDL_Window* window);
// True when the event was the window's own (F11) and must not reach the toy.
bool handleSdlWindowKey(SDL_Window* window, const SDL_Event& event);

// On the main thread: brings the toy's window up, out of a minimised state too.
void raiseSdlWindow();

} // namespace eng
