#pragma once
// When the next frame is due, for a platform that paces its frames at the director's interval:
// each deadline an interval after the last, and a late frame starts the next one at once.
#include <chrono>

namespace eng {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    void restart() { deadline_ = Clock::now(); }
    // The deadline of the frame after the one that just ran.
    Clock::time_point next(double intervalSeconds) {
        const auto interval =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(intervalSeconds));
        deadline_ += interval;
        const Clock::time_point now = Clock::now();
        if (deadline_ < now - interval) deadline_ = now;
        return deadline_;
    }

private:
    Clock::time_point deadline_ = Clock::now();
};

// Rounded up: a wait ends up to a millisecond late, rather than spinning through the last one.
// 0 once the time has come.
inline int millisecondsUntil(FramePacer::Clock::time_point t) {
    const auto left = t - FramePacer::Clock::now();
    return left <= FramePacer::Clock::duration::zero()
               ? 0
               : int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

} // namespace eng
