#pragma once
// Slow work kept off the main thread (decoding and saving downloaded files): a few worker threads
// (2 to 4, by the machine's cores) take the jobs in the order posted and run several at once, and
// each job's follow-up then runs on the main thread, through MainThreadQueue, in the frame after
// the job ended (so follow-ups of jobs that overlap may come in either order).
//
// Main thread only: post(), pendingCount(), destroyInstance(). The job runs on the worker and must
// capture plain data only (no reference-counted objects: their counts are not atomic); the
// follow-up stays on the main thread all along, so it may hold nodes and actions.
#include <cstddef>
#include <functional>

namespace eng {

class BackgroundWork {
public:
    static void post(std::function<void()> job, std::function<void()> then);
    // Jobs posted whose follow-up has not run yet.
    static size_t pendingCount();
    // Waits for the running jobs, drops the queued ones and every follow-up not yet run (released
    // here, on the main thread). Also runs at process exit if nobody called it.
    static void destroyInstance();
};

} // namespace eng
