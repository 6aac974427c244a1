#pragma once
// A small persistent pool for the software renderer: the calling thread and the workers share
// the items of one job, taken one at a time from a counter. Workers sleep between frames.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng::swr {

class Workers {
public:
    // threads counts the caller too: 1 means everything runs on the caller.
    explicit Workers(int threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int threads() const { return int(threads_.size()) + 1; }

    // Calls fn(context, i) once for every i in [0, count) and returns when all calls are done.
    // While the caller waits for the others' last items it calls whileWaiting, if given, about
    // every quarter of a millisecond (a window loop looks for input there).
    void run(int count, void (*fn)(void*, int), void* context,
             const std::function<void()>* whileWaiting = nullptr);
    template <class F> void forEach(int count, F& f, const std::function<void()>* whileWaiting = nullptr) {
        run(
            count, [](void* c, int i) { (*static_cast<F*>(c))(i); }, &f, whileWaiting);
    }

private:
    void workerLoop();
    // Takes items of the job with this generation until none are left.
    void work(uint32_t generation);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    bool stop_ = false;
    uint32_t generation_ = 0;
    void (*fn_)(void*, int) = nullptr;
    void* context_ = nullptr;
    int count_ = 0;
    // Generation in the high half, next item in the low half: a worker that wakes late can
    // never take an item of a later job with the earlier job's function.
    std::atomic<uint64_t> next_{0};
    std::atomic<int> finished_{0};
};

} // namespace eng::swr
