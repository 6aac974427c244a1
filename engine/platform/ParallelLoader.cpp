#include "engine/platform/ParallelLoader.h"

#include "engine/base/ReturnFreeMemory.h"
#include "engine/base/UsableCpus.h"
#include "engine/render/software/Workers.h"

#include <algorithm>

namespace eng {

ParallelLoader::~ParallelLoader() {
    if (decoder_.joinable()) decoder_.join();
}

void ParallelLoader::add(LoadJob job) {
    if (job.decode || job.commit) jobs_.push_back(std::move(job));
}

void ParallelLoader::addAll(std::vector<LoadJob> jobs) {
    for (LoadJob& job : jobs)
        add(std::move(job));
}

void ParallelLoader::run(int threads) {
    start(threads);
    finish();
}

namespace {
// A build without threads (a page without shared memory) decodes in start(), on the caller.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif
} // namespace

void ParallelLoader::start(int threads) {
    finish(); // one batch at a time
    running_ = std::move(jobs_);
    jobs_.clear();
    started_ = true;
    std::vector<LoadJob*> decoding;
    for (LoadJob& job : running_)
        if (job.decode) decoding.push_back(&job);
    if (threads <= 0) threads = usableCpuCount();
    threads = std::clamp(threads, 1, std::max(int(decoding.size()), 1));
    auto decodeAll = [decoding = std::move(decoding), threads] {
        // The pool is made for this batch alone: loading happens once, and idle threads are not
        // kept around for it.
        swr::Workers pool(threads);
        auto decode = [&](int i) { decoding[size_t(i)]->decode(); };
        pool.forEach(int(decoding.size()), decode);
    };
    if (kThreads)
        decoder_ = std::thread(std::move(decodeAll));
    else
        decodeAll();
}

void ParallelLoader::finish() {
    if (!started_) return;
    if (decoder_.joinable()) decoder_.join();
    started_ = false;
    std::vector<LoadJob> jobs = std::move(running_);
    running_.clear();
    for (LoadJob& job : jobs)
        if (job.commit) job.commit();
    jobs.clear(); // the decoders' scratch buffers are all freed by now
    returnFreeMemory();
}

} // namespace eng
