#pragma once
// How far a frame moves the toy and the script: the desktop's wall clock, a headless run's fixed
// 1/60 s, a headless MIDI run's wall clock. Each platform brings its own.
namespace eng {

struct FrameTime {
    float step = 0;        // seconds the toy's update advances by
    double scriptTime = 0; // the script's clock at this frame
};

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // At the start of each frame that runs.
    virtual FrameTime tick() = 0;
    // The clock starts again from now, as if the last frame had ended stepSeconds ago (after a
    // rest, or back from the background).
    virtual void restart(double stepSeconds) = 0;
};

// The toy's step never exceeds this: a stalled window does not jump the toy ahead.
inline constexpr float kLongestFrameStep = 0.25f;
// A headless frame, and a paced one when nothing says otherwise.
inline constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

} // namespace eng
