#pragma once
// A window's clock: the wall clock between frames, the toy's step capped so a stalled window
// does not jump the toy ahead; the script follows the toy's steps.
#include "engine/platform/FrameClock.h"

#include <chrono>

namespace eng {

class WindowClock final : public FrameClock {
public:
    FrameTime tick() override;
    void restart(double stepSeconds) override;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_ = Clock::now();
    double scriptTime_ = 0;
};

} // namespace eng
