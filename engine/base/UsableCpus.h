#pragma once
// How many CPUs this process may run on: the affinity mask (taskset, cgroup cpusets), not the
// machine's count, so pools are not oversized on a machine that lends us two of its cores.
namespace eng {

// At least 1.
int usableCpuCount();

// Whether this build can start threads at all: a web page without shared memory cannot, and
// runs everything on its one thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

} // namespace eng
