#pragma once
// The HTTP client's worker thread: runs transfers with libcurl's multi interface, a few at a
// time, on plain data only (no reference-counted objects cross into this thread).
#include "engine/net/Transfer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace eng::network {

class CurlWorker {
public:
    // Called on the worker thread for every transfer that ends before shutdown.
    using Finished = std::function<void(TransferResult&&)>;

    explicit CurlWorker(Finished finished);
    // Aborts running transfers, drops queued ones (their Finished is never called) and joins.
    ~CurlWorker();

    void enqueue(TransferJob job);

    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

private:
    static constexpr size_t kParallelTransfers = 4;
    struct Transfer;

    void run();
    void startQueued(void* multi, std::vector<Transfer*>& active);
    void finish(void* multi, Transfer* t, int curlCode, std::vector<Transfer*>& active);

    Finished finished_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<TransferJob> queue_;
    bool stopping_ = false;
    void* multi_ = nullptr; // CURLM*, created before the thread starts
    std::thread thread_;
};

} // namespace eng::network
