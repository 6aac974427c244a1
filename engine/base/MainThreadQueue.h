#pragma once
// Functions queued from any thread and run on the main thread at the start of the next frame.
// HTTP completions and host callbacks reach the toy only through this queue, and none is ever
// dropped; MIDI notes, which can come in floods, wait in a bounded lane of their own
// (engine/midi/NoteLane.h) and hold at most one function here.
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
    // Called after every post, on the posting thread: a loop that sleeps between frames (a
    // window waiting on its events) is woken so the function runs at once. Once setWaker(null)
    // has returned, no call of the old waker is running or will start.
    using Waker = void (*)();
    void setWaker(Waker waker);

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::mutex wakerMutex_;
    Waker waker_ = nullptr;
};

} // namespace eng
