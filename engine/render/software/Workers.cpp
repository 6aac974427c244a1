#include "engine/render/software/Workers.h"

#include "engine/base/UsableCpus.h"

#include <chrono>

namespace eng::swr {

Workers::Workers(int threads) {
    if (!threadsAvailable()) threads = 1; // the caller does it all
    for (int i = 1; i < threads; ++i)
        threads_.emplace_back([this] { workerLoop(); });
}

Workers::~Workers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void Workers::run(int count, void (*fn)(void*, int), void* context,
                  const std::function<void()>* whileWaiting) {
    if (count <= 0) return;
    if (threads_.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            fn(context, i);
        return;
    }
    uint32_t generation;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        generation = ++generation_;
        fn_ = fn;
        context_ = context;
        count_ = count;
        finished_.store(0, std::memory_order_relaxed);
        next_.store(uint64_t(generation) << 32, std::memory_order_release);
    }
    wake_.notify_all();
    work(generation);
    std::unique_lock<std::mutex> lock(mutex_);
    auto allDone = [&] { return finished_.load(std::memory_order_acquire) == count; };
    if (!whileWaiting || !*whileWaiting) {
        done_.wait(lock, allDone);
        return;
    }
    // A worker the machine has put aside can hold its last item for milliseconds.
    while (!done_.wait_for(lock, std::chrono::microseconds(250), allDone)) {
        lock.unlock();
        (*whileWaiting)();
        lock.lock();
    }
}

void Workers::workerLoop() {
    uint32_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        lock.unlock();
        work(seen);
        lock.lock();
    }
}

void Workers::work(uint32_t generation) {
    void (*fn)(void*, int);
    void* context;
    int count;
    {
        // The job's fields are only read under the lock; a stale generation takes no item below.
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation_ != generation) return;
        fn = fn_;
        context = context_;
        count = count_;
    }
    uint64_t cur = next_.load(std::memory_order_acquire);
    for (;;) {
        if (uint32_t(cur >> 32) != generation || int(uint32_t(cur)) >= count) return;
        if (!next_.compare_exchange_weak(cur, cur + 1, std::memory_order_acq_rel)) continue;
        fn(context, int(uint32_t(cur)));
        if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
        cur = next_.load(std::memory_order_acquire);
    }
}

} // namespace eng::swr
