/*
 * Counts the CPUs in the calling thread's affinity mask, or the hardware threads if that query
 * fails.
 */
#include "engine/base/UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace eng {

int usableCpuCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(int(std::thread::hardware_concurrency()), 1);
}

} // namespace eng
