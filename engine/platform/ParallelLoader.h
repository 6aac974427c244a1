#pragma once
// Loads many files into the engine's caches in one blocking call: each job's file is decoded on a
// pool of threads (the caller among them), then every result is put into its cache on the
// calling thread, in the order the jobs were added. The caches themselves are only ever touched
// by the caller, so they need no locks.
#include "engine/base/LoadJob.h"

#include <vector>

namespace eng {

class ParallelLoader {
public:
    // Jobs are started in the order added: add the biggest first so that none is left alone at
    // the end.
    void add(LoadJob job);
    void addAll(std::vector<LoadJob> jobs);

    // Runs every job and returns when all are in their caches. threads counts the caller; 0 means
    // one per CPU this process may use.
    void run(int threads = 0);

private:
    std::vector<LoadJob> jobs_;
};

} // namespace eng
