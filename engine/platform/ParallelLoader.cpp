#include "engine/platform/ParallelLoader.h"

#include "engine/base/UsableCpus.h"
#include "engine/render/software/Workers.h"

#include <algorithm>

namespace eng {

void ParallelLoader::add(LoadJob job) {
    if (job.decode || job.commit) jobs_.push_back(std::move(job));
}

void ParallelLoader::addAll(std::vector<LoadJob> jobs) {
    for (LoadJob& job : jobs)
        add(std::move(job));
}

void ParallelLoader::run(int threads) {
    std::vector<LoadJob> jobs = std::move(jobs_);
    jobs_.clear();
    std::vector<LoadJob*> decoding;
    for (LoadJob& job : jobs)
        if (job.decode) decoding.push_back(&job);
    if (threads <= 0) threads = usableCpuCount();
    threads = std::clamp(threads, 1, std::max(int(decoding.size()), 1));
    {
        // The pool is made for this call alone: loading happens once, and idle threads are not
        // kept around for it.
        swr::Workers pool(threads);
        auto decode = [&](int i) { decoding[size_t(i)]->decode(); };
        pool.forEach(int(decoding.size()), decode);
    }
    for (LoadJob& job : jobs)
        if (job.commit) job.commit();
}

} // namespace eng
