#pragma once
// What the GPU tests share: how far two pictures differ, and leave to ignore what the X server's
// client library and the GL driver allocate for themselves.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Present only in sanitizer builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace gputest {

struct Difference {
    int worst = 0;     // largest difference of one channel
    double mean = 0;   // mean over all channels
    double over16 = 0; // share of pixels with a channel more than 16 apart
};

// Two RGBA pictures of b.size() bytes.
inline Difference compare(const uint8_t* a, const std::vector<uint8_t>& b) {
    Difference d;
    size_t pixels = b.size() / 4, far = 0;
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int most = 0;
        for (size_t c = 0; c < 4; ++c) {
            int diff = std::abs(int(a[4 * i + c]) - int(b[4 * i + c]));
            most = std::max(most, diff);
            sum += diff;
        }
        d.worst = std::max(d.worst, most);
        far += most > 16;
    }
    d.mean = pixels ? sum / double(b.size()) : 0;
    d.over16 = pixels ? double(far) / double(pixels) : 0;
    return d;
}

// What X, D-Bus and the GL driver allocate for themselves and keep for the process (some of it in
// a driver unloaded at exit, where no suppression can name it) is not ours to report.
class SystemAllocations {
public:
    SystemAllocations() {
        if (__lsan_disable) __lsan_disable();
    }
    ~SystemAllocations() {
        if (__lsan_enable) __lsan_enable();
    }
    SystemAllocations(const SystemAllocations&) = delete;
    SystemAllocations& operator=(const SystemAllocations&) = delete;
};

} // namespace gputest
