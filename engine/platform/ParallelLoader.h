#pragma once
// Loads many files into the engine's caches: each job's file is decoded on a pool of threads,
// then every result is put into its cache on the calling thread, in the order the jobs were
// added. The caches themselves are only ever touched by the caller, so they need no locks.
#include "engine/base/LoadJob.h"

#include <thread>
#include <vector>

namespace eng {

class ParallelLoader {
public:
    ParallelLoader() = default;
    ParallelLoader(const ParallelLoader&) = delete;
    ParallelLoader& operator=(const ParallelLoader&) = delete;
    // A loader left running is waited for; its results are dropped.
    ~ParallelLoader();

    // Jobs are started in the order added: add the biggest first so that none is left alone at
    // the end.
    void add(LoadJob job);
    void addAll(std::vector<LoadJob> jobs);

    // Runs every job and returns when all are in their caches. threads counts the caller; 0 means
    // one per CPU this process may use.
    void run(int threads = 0);

    // run() in two halves, so that the caller can do other work while the files decode: start()
    // returns at once (the decoding takes `threads` threads of its own), finish() waits for it
    // and fills the caches. Jobs added after start() wait for the next start().
    void start(int threads = 0);
    void finish();
    bool started() const { return started_; }

private:
    std::vector<LoadJob> jobs_, running_;
    std::thread decoder_;
    bool started_ = false;
};

} // namespace eng
