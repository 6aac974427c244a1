#pragma once
// Functions queued from any thread and run on the main thread at the start of the next frame.
// HTTP completions and host callbacks reach the toy only through this queue.
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
public:
    static MainThreadQueue& instance();
    // Thread-safe; the function runs on the main thread during the next runPending().
    void post(std::function<void()> fn);
    // Main thread only: runs what was queued before this call; functions queued while
    // running wait for the next frame, so a function that re-posts itself cannot spin.
    void runPending();
    size_t pendingCount() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

} // namespace eng
