/*
 * Two locks split the work: one guards the pending functions, the other the waker, so a running
 * waker does not hold up the list.
 */
#include "engine/base/MainThreadQueue.h"

namespace eng {

MainThreadQueue& MainThreadQueue::instance() {
    static MainThreadQueue q;
    return q;
}

void MainThreadQueue::post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(fn));
    }
    std::lock_guard<std::mutex> lock(wakerMutex_);
    if (waker_) waker_();
}

void MainThreadQueue::setWaker(Waker waker) {
    std::lock_guard<std::mutex> lock(wakerMutex_);
    waker_ = waker;
}

void MainThreadQueue::runPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping empties the list under the lock; the batch then runs outside it, so a function
        // may post again without deadlock.
        batch.swap(pending_);
    }
    for (auto& fn : batch)
        fn();
}

size_t MainThreadQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

void MainThreadQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
}

} // namespace eng
