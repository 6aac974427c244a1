#include "engine/platform/headless/HeadlessClocks.h"

#include <algorithm>

namespace eng {

namespace {
constexpr int kAudioFramesPerHeadlessFrame = 800; // 48 kHz / 60
} // namespace

FrameTime FixedStepClock::tick() {
    return {float(kHeadlessFrameSeconds), double(frame_++) * kHeadlessFrameSeconds};
}

int FixedStepClock::audioFramesOwed() {
    return kAudioFramesPerHeadlessFrame;
}

FrameTime RealTimeClock::tick() {
    const Clock::time_point now = Clock::now();
    wallStep_ = first_ ? double(float(kHeadlessFrameSeconds))
                       : std::max(std::chrono::duration<double>(now - last_).count(), 0.0);
    first_ = false;
    last_ = now;
    scriptTime_ += wallStep_;
    return {std::min(float(wallStep_), kLongestFrameStep), scriptTime_};
}

void RealTimeClock::restart(double stepSeconds) {
    last_ = Clock::now() -
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(stepSeconds));
}

int RealTimeClock::audioFramesOwed() {
    audioDue_ += wallStep_ * kAudioFramesPerHeadlessFrame / kHeadlessFrameSeconds;
    const int frames = int(audioDue_);
    audioDue_ -= frames;
    return frames;
}

} // namespace eng
