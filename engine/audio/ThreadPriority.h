#pragma once
// The priority a thread that feeds a sound card asks for, as desktop audio programs ask: the
// real-time class (SCHED_FIFO) where the system allows it (RLIMIT_RTPRIO, or the right to
// raise priorities), else the lowest nice value RLIMIT_NICE allows. An ordinary user on a
// stock system gets neither and keeps what it had; the result says which.
#include <string>

namespace eng::audio {

struct ThreadPriority {
    enum class Got { RealTime, Nice, Unchanged } got = Got::Unchanged;
    int value = 0;      // the SCHED_FIFO priority, or the nice value
    std::string reason; // for Unchanged: why neither was had
    std::string describe() const;
};

// Raises the calling thread's priority; call it from the audio thread itself.
ThreadPriority raiseAudioThreadPriority();

} // namespace eng::audio
