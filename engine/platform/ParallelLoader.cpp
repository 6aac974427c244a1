#include "engine/platform/ParallelLoader.h"

#include "engine/base/ReturnFreeMemory.h"
#include "engine/base/UsableCpus.h"
#include "engine/render/software/Workers.h"

#include <algorithm>

namespace eng {

namespace {

std::vector<LoadJob*> decodingJobs(std::vector<LoadJob>& jobs) {
    std::vector<LoadJob*> decoding;
    for (LoadJob& job : jobs)
        if (job.decode) decoding.push_back(&job);
    return decoding;
}

int threadsFor(const std::vector<LoadJob*>& decoding, int threads) {
    if (threads <= 0) threads = usableCpuCount();
    return std::clamp(threads, 1, std::max(int(decoding.size()), 1));
}

void decodeOn(swr::Workers& pool, const std::vector<LoadJob*>& decoding) {
    auto decode = [&](int i) { decoding[size_t(i)]->decode(); };
    pool.forEach(int(decoding.size()), decode);
}

void decodeAll(std::vector<LoadJob>& jobs, int threads) {
    const std::vector<LoadJob*> decoding = decodingJobs(jobs);
    // The pool is made for this call alone: loading happens once, and idle threads are not kept
    // around for it.
    swr::Workers pool(threadsFor(decoding, threads));
    decodeOn(pool, decoding);
}

} // namespace

ParallelLoader::~ParallelLoader() {
    if (decoding_.joinable()) decoding_.join();
}

ParallelLoader::ParallelLoader() = default;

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
    if (!threadsAvailable()) {
        decodeAll(started_, 1);
        return;
    }
    // The decoders are started here rather than by the thread that waits for them: a web page
    // can start threads only from its main thread (a thread's request would wait for it).
    std::vector<LoadJob*> decoding = decodingJobs(started_);
    pool_ = std::make_unique<swr::Workers>(threadsFor(decoding, threads));
    decoding_ = std::thread([this, decoding = std::move(decoding)] { decodeOn(*pool_, decoding); });
}

void ParallelLoader::finish() {
    if (decoding_.joinable()) decoding_.join();
    pool_.reset();
    std::vector<LoadJob> jobs = std::move(started_);
    started_.clear();
    for (LoadJob& job : jobs)
        if (job.commit) job.commit();
    if (jobs.empty()) return;
    jobs.clear();
    returnFreeMemory();
}

} // namespace eng
