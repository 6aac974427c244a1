#include "engine/base/BackgroundWork.h"

#include "engine/base/UsableCpus.h"

#include "engine/base/MainThreadQueue.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

namespace {

// Icons of a screen arrive together: a few threads decode them side by side rather than one
// after another (twelve took twelve times one). A build without threads (a page without shared
// memory) runs each job on the main thread, in the frame after it was posted, and its follow-up
// in the frame after that.
unsigned threadCount() {
    return threadsAvailable() ? std::clamp(std::thread::hardware_concurrency(), 2u, 4u) : 0u;
}

class Worker {
public:
    explicit Worker(uint64_t generation) : generation_(generation) {
        for (unsigned i = threadCount(); i > 0; --i)
            threads_.emplace_back([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void enqueue(uint64_t id, std::function<void()> job) {
        if (!threadsAvailable()) {
            MainThreadQueue::instance().post(
                [generation = generation_, id, job = std::move(job)] { runInline(generation, id, job); });
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.emplace_back(id, std::move(job));
        }
        wake_.notify_one();
    }

    // Main thread only.
    std::unordered_map<uint64_t, std::function<void()>> followUps;
    uint64_t nextId = 1;

private:
    void run();
    static void runInline(uint64_t generation, uint64_t id, const std::function<void()>& job);

    const uint64_t generation_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<uint64_t, std::function<void()>>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_; // last: they start once everything above exists (none without threads)
};

// Both only touched on the main thread; the generation tells a follow-up queued before a
// shutdown from one of the current worker.
Worker* g_worker = nullptr;
uint64_t g_generation = 0;

void runFollowUp(uint64_t generation, uint64_t id) {
    if (!g_worker || generation != g_generation) return;
    auto it = g_worker->followUps.find(id);
    if (it == g_worker->followUps.end()) return;
    std::function<void()> then = std::move(it->second);
    g_worker->followUps.erase(it);
    if (then) then();
}

void Worker::runInline(uint64_t generation, uint64_t id, const std::function<void()>& job) {
    if (!g_worker || generation != g_generation) return; // dropped by a shutdown
    if (job) job();
    MainThreadQueue::instance().post([generation, id] { runFollowUp(generation, id); });
}

void Worker::run() {
    for (;;) {
        std::pair<uint64_t, std::function<void()>> item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        if (item.second) item.second();
        item.second = nullptr; // the job's captures go here, on this thread
        const uint64_t generation = generation_, id = item.first;
        MainThreadQueue::instance().post([generation, id] { runFollowUp(generation, id); });
    }
}

} // namespace

void BackgroundWork::post(std::function<void()> job, std::function<void()> then) {
    if (!g_worker) {
        // The worker posts into the queue, so the queue must outlive it (as for the HTTP client).
        static const bool stopAtExit = [] {
            MainThreadQueue::instance();
            return std::atexit(&BackgroundWork::destroyInstance) == 0;
        }();
        (void)stopAtExit;
        g_worker = new Worker(g_generation);
    }
    const uint64_t id = g_worker->nextId++;
    g_worker->followUps.emplace(id, std::move(then));
    g_worker->enqueue(id, std::move(job));
}

size_t BackgroundWork::pendingCount() {
    return g_worker ? g_worker->followUps.size() : 0;
}

void BackgroundWork::destroyInstance() {
    Worker* old = g_worker;
    g_worker = nullptr;
    ++g_generation;
    delete old;
}

} // namespace eng
