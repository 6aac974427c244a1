#include "engine/base/UsableCpus.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/threading.h>
#else
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <thread>

namespace eng {

namespace {
std::atomic<bool> g_oneThread{false};
} // namespace

bool threadsAvailable() {
    if (g_oneThread.load(std::memory_order_relaxed)) return false;
#if defined(__EMSCRIPTEN__)
    return emscripten_has_threading_support() != 0;
#else
    return true;
#endif
}

void keepToOneThread() {
    g_oneThread.store(true, std::memory_order_relaxed);
}

int usableCpuCount() {
    if (!threadsAvailable()) return 1;
#if defined(__EMSCRIPTEN__)
    // navigator.hardwareConcurrency (a browser tells no affinity), at most kMaxWebThreads: each
    // thread needs one of the workers the page starts up front (web/CMakeLists.txt).
    constexpr int kMaxWebThreads = 8;
    return std::clamp(emscripten_num_logical_cores(), 1, kMaxWebThreads);
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(int(std::thread::hardware_concurrency()), 1);
#endif
}

} // namespace eng
