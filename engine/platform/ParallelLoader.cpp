#include "engine/platform/ParallelLoader.h"

#include "engine/base/ReturnFreeMemory.h"
#include "engine/base/UsableCpus.h"
#include "engine/render/software/Workers.h"

#include <algorithm>

namespace eng {

namespace {

void decodeAll(std::vector<LoadJob>& jobs, int threads) {
    std::vector<LoadJob*> decoding;
    for (LoadJob& job : jobs)
        if (job.decode) decoding.push_back(&job);
    if (threads <= 0) threads = usableCpuCount();
    threads = std::clamp(threads, 1, std::max(int(decoding.size()), 1));
    // The pool is made for this call alone: loading happens once, and idle threads are not kept
    // around for it.
    swr::Workers pool(threads);
    auto decode = [&](int i) { decoding[size_t(i)]->decode(); };
    pool.forEach(int(decoding.size()), decode);
}

} // namespace

ParallelLoader::~ParallelLoader() {
    if (decoding_.joinable()) decoding_.join();
}

void ParallelLoader::add(LoadJob job) {
    if (job.decode || job.commit) jobs_.push_back(std::move(job));
}

void ParallelLoader::addAll(std::vector<LoadJob> jobs) {
    for (LoadJob& job : jobs)
        add(std::move(job));
}

void ParallelLoader::run(int threads) {
    finish(); // anything started before goes first
    std::vector<LoadJob> jobs = std::move(jobs_);
    jobs_.clear();
    decodeAll(jobs, threads);
    for (LoadJob& job : jobs)
        if (job.commit) job.commit();
    jobs.clear(); // the decoders' scratch buffers are all freed by now
    returnFreeMemory();
}

void ParallelLoader::start(int threads) {
    finish();
    started_ = std::move(jobs_);
    jobs_.clear();
    // Without threads the decoding is done here, before the caller goes on; finish() commits.
    if (!kThreadsAvailable) {
        decodeAll(started_, 1);
        return;
    }
    decoding_ = std::thread([this, threads] { decodeAll(started_, threads); });
}

void ParallelLoader::finish() {
    if (decoding_.joinable()) decoding_.join();
    std::vector<LoadJob> jobs = std::move(started_);
    started_.clear();
    for (LoadJob& job : jobs)
        if (job.commit) job.commit();
    if (jobs.empty()) return;
    jobs.clear();
    returnFreeMemory();
}

} // namespace eng
