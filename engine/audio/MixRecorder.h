#pragma once
// Records the final mix to a WAV file. push() runs where the mix is made: on a real-time device
// that is the audio thread, so push only copies into a ring buffer allocated at start() and a
// writer thread drains it to disk; when the owner pulls frames itself (headless) push writes
// straight to the file, so nothing is ever dropped and the file is exactly the mix.
#include "engine/audio/WavFile.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace eng::audio {

struct RecordingResult {
    bool ok = false;           // file complete and every frame written
    int64_t frames = 0;        // frames in the file
    int64_t droppedFrames = 0; // frames lost because the writer thread fell behind (real-time only)
    std::string error;
};

class MixRecorder {
public:
    static constexpr size_t kRingFrames = size_t(1) << 16; // 1.4 s of stereo at 48 kHz

    MixRecorder() = default;
    MixRecorder(const MixRecorder&) = delete;
    MixRecorder& operator=(const MixRecorder&) = delete;
    ~MixRecorder() { stop(); }

    // Main thread. realTime selects the ring-buffer-and-writer-thread scheme.
    bool start(const std::string& path, int sampleRate, bool realTime, std::string* error = nullptr);
    // Main thread. Returns what was written; a no-op result when not recording.
    RecordingResult stop();
    bool isRecording() const { return recording_; }

    // Render thread: interleaved stereo.
    void push(const float* samples, int frames);

private:
    void drain();
    void writerLoop();

    bool recording_ = false;
    bool realTime_ = false;
    WavWriter writer_;
    std::atomic<bool> enabled_{false};
    std::atomic<int> inside_{0};
    std::unique_ptr<float[]> ring_;
    std::atomic<size_t> written_{0}; // frames, producer
    std::atomic<size_t> read_{0};    // frames, consumer
    std::atomic<int64_t> dropped_{0};
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

} // namespace eng::audio
