#include "engine/platform/desktop/WindowClock.h"

#include <algorithm>

namespace eng {

FrameTime WindowClock::tick() {
    const Clock::time_point now = Clock::now();
    const float step = std::clamp(std::chrono::duration<float>(now - last_).count(), 0.0f, kLongestFrameStep);
    last_ = now;
    scriptTime_ += step;
    return {step, scriptTime_};
}

void WindowClock::restart(double stepSeconds) {
    last_ = Clock::now() -
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(stepSeconds));
}

} // namespace eng
