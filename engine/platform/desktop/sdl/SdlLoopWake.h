#pragma once
// Ends an SDL window's wait for events from any thread (SDL_PushEvent is thread-safe): the frame
// loop's waker, so a function queued for the main thread runs at once.
namespace eng {

void wakeSdlLoop();

} // namespace eng
