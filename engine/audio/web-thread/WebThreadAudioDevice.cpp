#include "engine/audio/web-thread/WebThreadAudioDevice.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>

// The page opens its AudioContext at the mixer's rate with a worklet reading the ring in place;
// the number of frames to keep queued, or 0 when the browser has no Web Audio.
EM_JS(int, mt_page_open_shared_sound, (int sampleRate, const float* ring, int ringFrames, int32_t* control),
      { return Module.page.openSharedSound(sampleRate, ring, ringFrames, control); });

// The clock every thread of the page shares (a worker's performance.now() starts elsewhere).
EM_JS(double, mt_wall_clock_ms, (), { return performance.timeOrigin + performance.now(); });

namespace eng::audio {

namespace {

constexpr int kOnsets = 64;
std::atomic<int> g_onsetCount{0};
double g_onsets[kOnsets];

constexpr double kIdleWaitMs = 100; // a suspended context takes nothing; look now and then

} // namespace

WebThreadAudioDevice::~WebThreadAudioDevice() {
    close();
}

bool WebThreadAudioDevice::open(int sampleRate, int periodFrames, AudioSource* source, std::string* error) {
    (void)periodFrames; // the worklet's quantum is fixed
    close();
    ring_.assign(size_t(kRingFrames) * 2, 0.0f);
    for (auto& c : control_)
        c.store(0);
    const int target = mt_page_open_shared_sound(sampleRate, ring_.data(), kRingFrames,
                                                 reinterpret_cast<int32_t*>(control_));
    if (target <= 0) {
        if (error) *error = "this browser has no Web Audio";
        return false;
    }
    source_ = source;
    rate_ = sampleRate;
    target_ = std::clamp(target / kPeriodFrames * kPeriodFrames, kPeriodFrames, kRingFrames);
    return true;
}

void WebThreadAudioDevice::start() {
    if (running_ || !source_) return;
    running_ = true;
    thread_ = std::thread([this] { mixLoop(); });
}

void WebThreadAudioDevice::stop() {
    if (!running_) return;
    running_ = false;
    emscripten_futex_wake(&control_[0], 1);
    thread_.join();
}

void WebThreadAudioDevice::close() {
    stop();
    source_ = nullptr;
}

void WebThreadAudioDevice::mixLoop() {
    // Indices wrap at 2^32, which the ring's size divides.
    uint32_t write = uint32_t(control_[1].load());
    int32_t onsetsSeen = control_[2].load();
    while (running_.load(std::memory_order_acquire)) {
        const uint32_t read = uint32_t(control_[0].load(std::memory_order_acquire));
        // The worklet sent out a quantum with a new sound in it just before it woke us.
        const int32_t onsets = control_[2].load(std::memory_order_relaxed);
        if (onsets != onsetsSeen) {
            onsetsSeen = onsets;
            const int n = g_onsetCount.load(std::memory_order_relaxed);
            g_onsets[n % kOnsets] = mt_wall_clock_ms();
            g_onsetCount.store(n + 1, std::memory_order_release);
        }
        // Topped up to the target, a quantum at a time, in place.
        while (int32_t(write - read) < target_) {
            source_->render(&ring_[size_t(write % kRingFrames) * 2], kPeriodFrames);
            write += kPeriodFrames;
            control_[1].store(int32_t(write), std::memory_order_release);
        }
        emscripten_futex_wait(&control_[0], read, kIdleWaitMs);
    }
}

int WebThreadAudioDevice::soundOnsets(double* out, int max) {
    const int n = g_onsetCount.load(std::memory_order_acquire);
    const int count = std::min({n, max, kOnsets});
    for (int i = 0; i < count; ++i)
        out[i] = g_onsets[(n - count + i) % kOnsets];
    return count;
}

} // namespace eng::audio
