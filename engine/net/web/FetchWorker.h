#pragma once
// Transfers through the browser's fetch: the page runs them (a few at a time, as the browser
// pleases) and calls back on the main thread when each ends. Same face as CurlWorker.
#include "engine/net/Transfer.h"

#include <cstdint>
#include <functional>

namespace eng::network {

class FetchWorker {
public:
    // Called on the main thread, from the page, for every transfer that ends before shutdown.
    using Finished = std::function<void(TransferResult&&)>;

    explicit FetchWorker(Finished finished);
    // Aborts running transfers; their Finished is never called.
    ~FetchWorker();
    void enqueue(TransferJob job);

    FetchWorker(const FetchWorker&) = delete;
    FetchWorker& operator=(const FetchWorker&) = delete;

    // From the page: transfer id of worker `token` ended. body was allocated with malloc and
    // is taken over; headers are "name: value" lines.
    static void done(int token, double id, int code, char* body, int size, const char* headers,
                     const char* error);

private:
    Finished finished_;
    int token_;
};

} // namespace eng::network
