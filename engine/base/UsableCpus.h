#pragma once
// How many CPUs this process may run on: the affinity mask (taskset, cgroup cpusets), not the
// machine's count, so pools are not oversized on a machine that lends us two of its cores.
namespace eng {

// At least 1; 1 where threadsAvailable() is false.
int usableCpuCount();

// Whether this process may start threads at all. A web page's one-thread program cannot (no
// shared memory), and neither can a run that keeps the page's main thread for its whole length:
// the browser gives a finished thread's worker back only between the main thread's tasks.
bool threadsAvailable();
// From now on threadsAvailable() is false (call before anything has started a thread).
void keepToOneThread();

} // namespace eng
