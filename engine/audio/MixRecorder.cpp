/*
 * Passes mixed samples from the thread that makes them to a WAV file. Headless pushes write
 * directly; real-time pushes go through a ring with one producer and one consumer, emptied by a
 * writer thread. Stopping shuts out new pushes, waits for a running one, joins the writer and only
 * then empties the rest and closes the file.
 */
#include "engine/audio/MixRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace eng::audio {

bool MixRecorder::start(const std::string& path, int sampleRate, bool realTime, std::string* error) {
    stop();
    if (!writer_.open(path, sampleRate, 2, error)) return false;
    realTime_ = realTime;
    dropped_.store(0);
    written_.store(0);
    read_.store(0);
    if (realTime_) {
        if (!ring_) ring_ = std::make_unique<float[]>(kRingFrames * 2);
        quit_.store(false);
        thread_ = std::thread([this] { writerLoop(); });
    }
    recording_ = true;
    // Set last, because a push may begin at once and needs the file, ring and counters ready.
    enabled_.store(true);
    return true;
}

void MixRecorder::push(const float* samples, int frames) {
    // inside_ and enabled_ are sequentially consistent so stop() can tell when no push is running.
    inside_.fetch_add(1);
    if (enabled_.load()) {
        if (!realTime_) {
            writer_.write(samples, size_t(frames));
        } else {
            size_t w = written_.load(std::memory_order_relaxed);
            size_t r = read_.load(std::memory_order_acquire);
            // The counters only grow, so w - r is the fill level. A block that does not fit is
            // dropped whole.
            if (kRingFrames - (w - r) < size_t(frames)) {
                dropped_.fetch_add(frames, std::memory_order_relaxed);
            } else {
                // Copies in two pieces at the ring's end: from 65500, 256 frames split into 36 and
                // 220.
                for (int done = 0; done < frames;) {
                    size_t at = (w + size_t(done)) % kRingFrames;
                    size_t n = std::min(size_t(frames - done), kRingFrames - at);
                    std::memcpy(ring_.get() + at * 2, samples + size_t(done) * 2, n * 2 * sizeof(float));
                    done += int(n);
                }
                // Release order makes the samples visible before the new count.
                written_.store(w + size_t(frames), std::memory_order_release);
            }
        }
    }
    inside_.fetch_sub(1);
}

void MixRecorder::drain() {
    size_t r = read_.load(std::memory_order_relaxed);
    size_t w = written_.load(std::memory_order_acquire);
    while (r != w) {
        size_t at = r % kRingFrames;
        size_t n = std::min(w - r, kRingFrames - at);
        writer_.write(ring_.get() + at * 2, n);
        r += n;
        read_.store(r, std::memory_order_release);
    }
}

void MixRecorder::writerLoop() {
    while (!quit_.load()) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

RecordingResult MixRecorder::stop() {
    RecordingResult result;
    if (!recording_) return result;
    enabled_.store(false);
    while (inside_.load() != 0)
        std::this_thread::yield();
    if (thread_.joinable()) {
        quit_.store(true);
        thread_.join();
    }
    // The writer thread has ended, so this thread may take over as consumer and save what its last
    // pass left.
    if (realTime_) drain();
    result.frames = writer_.frames();
    result.droppedFrames = dropped_.load();
    bool closed = writer_.close();
    result.ok = closed && result.droppedFrames == 0;
    if (!closed)
        result.error = "writing the recording failed";
    else if (result.droppedFrames)
        result.error = "the disk writer fell behind; frames were dropped";
    recording_ = false;
    return result;
}

} // namespace eng::audio
