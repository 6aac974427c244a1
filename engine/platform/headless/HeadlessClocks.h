#pragma once
// A headless run's clocks, each with the sound it owes per frame (the null device plays only as
// the frames ask it to): a fixed 1/60 s step, so the same script gives the same pictures and
// mix, or, when MIDI notes come in real time, the wall clock.
#include "engine/platform/FrameClock.h"

#include <chrono>
#include <cstdint>

namespace eng {

class HeadlessClock : public FrameClock {
public:
    // Output frames of sound the frame that just ran owes the mix.
    virtual int audioFramesOwed() = 0;
};

class FixedStepClock final : public HeadlessClock {
public:
    FrameTime tick() override;
    void restart(double) override {}
    int audioFramesOwed() override;

private:
    int64_t frame_ = 0;
};

// The script and the recorded mix follow the wall clock, even where frames take longer than
// 1/60 s (or than the toy's longest step, so a slow machine's mix does not fall behind the
// notes); the toy's step is capped as ever.
class RealTimeClock final : public HeadlessClock {
public:
    FrameTime tick() override;
    void restart(double stepSeconds) override;
    int audioFramesOwed() override;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_ = Clock::now();
    bool first_ = true;
    double scriptTime_ = 0;
    double wallStep_ = 0;
    double audioDue_ = 0;
};

} // namespace eng
