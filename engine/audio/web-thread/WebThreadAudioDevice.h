#pragma once
// Sound in a cross-origin isolated page: the mixer runs on a thread of its own and writes into a
// ring in the program's shared memory, which the page's AudioWorklet reads in place. The worklet
// wakes the thread after each quantum it takes, so the queue can stay short and no frame or
// busy main thread holds the sound up. (A page without shared memory mixes on its main thread:
// engine/audio/web/.)
#include "engine/audio/AudioDevice.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace eng::audio {

class WebThreadAudioDevice final : public AudioDevice {
public:
    static constexpr int kPeriodFrames = 128; // the worklet's render quantum
    static constexpr int kRingFrames = 4096;

    ~WebThreadAudioDevice() override;
    bool open(int sampleRate, int periodFrames, AudioSource* source, std::string* error) override;
    void start() override;
    void stop() override;
    void close() override;
    int sampleRate() const override { return rate_; }
    int periodFrames() const override { return kPeriodFrames; }
    bool isRealTime() const override { return true; }

    // The shared wall clock (performance.timeOrigin + now(), ms) each time the worklet had sent
    // out the first sounding sample after a quiet stretch, the latest last; only while the page
    // measures. Main thread.
    static int soundOnsets(double* out, int max);

private:
    void mixLoop();

    // Shared with the worklet, in frames counting up: [0] read (the worklet's), [1] write (ours),
    // [2] sounds the worklet has seen begin (while measuring).
    alignas(16) std::atomic<int32_t> control_[4] = {};
    std::vector<float> ring_;
    AudioSource* source_ = nullptr;
    int rate_ = 0;
    int target_ = 0; // frames kept queued
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace eng::audio
