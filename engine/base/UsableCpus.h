#pragma once
// How many CPUs this process may run on: the affinity mask (taskset, cgroup cpusets), not the
// machine's count, so pools are not oversized on a machine that lends us two of its cores.
namespace eng {

// At least 1.
int usableCpuCount();

} // namespace eng
