#pragma once
// SDL's sound on Linux goes through ALSA, whose library prints its own lines on stderr (eight of
// them when a machine has no sound card) before SDL reports the failure the program already
// tells the user about.

namespace eng::audio {

// From now on ALSA's library messages are dropped; a no-op where ALSA is not installed.
void quietAlsaMessages();

} // namespace eng::audio
