#pragma once
// Loads many files into the engine's caches: each job's file is decoded on a pool of threads,
// then every result is put into its cache on the calling thread, in the order the jobs were
// added. The caches themselves are only ever touched by the caller, so they need no locks.
#include "engine/base/LoadJob.h"

#include <memory>
#include <thread>
#include <vector>

namespace eng {

namespace swr {
class Workers;
}

class ParallelLoader {
public:
    ParallelLoader();
    ParallelLoader(const ParallelLoader&) = delete;
    ParallelLoader& operator=(const ParallelLoader&) = delete;
    // Waits for decoding still running; what it decoded is dropped, not committed.
    ~ParallelLoader();

    // Jobs are started in the order added: add the biggest first so that none is left alone at
    // the end.
    void add(LoadJob job);
    void addAll(std::vector<LoadJob> jobs);

    // Runs every job and returns when all are in their caches. threads counts the caller; 0 means
    // one per CPU this process may use.
    void run(int threads = 0);

    // The same in two halves, so the caller can do other work while the files are decoded:
    // start() hands the jobs added so far to a pool of its own and returns at once; finish()
    // waits for them and commits them on the calling thread.
    void start(int threads = 0);
    void finish();

private:
    std::vector<LoadJob> jobs_, started_;
    std::unique_ptr<swr::Workers> pool_; // start()'s decoders
    std::thread decoding_;
};

} // namespace eng
