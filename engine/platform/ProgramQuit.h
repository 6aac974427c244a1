#pragma once
// A request, from any thread, that the program end: the frame loop sees it at its next turn,
// leaves, and tears everything down on its own thread. The host asks for it when the process is
// told to go (SIGTERM, SIGINT, its own exit), so nothing is destroyed under the running loop.
namespace eng::ProgramQuit {

// Thread-safe and lock-free; stays set until reset().
void request();
bool requested();
// For programs (and tests) that run the loop more than once in a process.
void reset();

} // namespace eng::ProgramQuit
