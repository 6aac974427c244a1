#pragma once
// The volume a finger plays its key at, looked up by touch id when the key engine presses a key.
// Touches play at full volume; a MIDI finger sets its note's velocity here for the moment it is
// put down.
namespace finger_volume {

void set(int touchId, float volume);
void clear(int touchId);
float of(int touchId); // 1 for every finger without its own

} // namespace finger_volume
