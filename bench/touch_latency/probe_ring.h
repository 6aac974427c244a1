// What the device probe (device_probe.cpp, preloaded into a program) writes and the touch-latency
// harness reads: a ring of timed records in a file both map, one file per program.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

namespace probe {

// The environment variable that names the ring's file; the probe records nothing without it.
constexpr const char* kRingVariable = "TOUCH_LATENCY_PROBE";
// Set to 1 as well, the probe also times the main thread's SDL calls (event waits, presents).
constexpr const char* kTraceVariable = "TOUCH_LATENCY_TRACE";

enum Kind : int32_t {
    kWrite = 1,      // snd_pcm_writei: begin/end of the call, a = frames, b = first frame above kOnset
    kWait = 2,       // SDL_WaitEventTimeout, or a poll with a timeout on the thread that takes SDL's
                     // events with SDL_PeepEvents: a = timeout (ms), b = its result, c = event type
    kButtonDown = 3, // a left-button or finger press handed to the program (begin = end = then)
    kPresent = 4,    // SDL_RenderPresent, SDL_UpdateWindowSurface(Rects)
    kUpdate = 5,     // SDL_UpdateTexture
    kRecover = 6,    // snd_pcm_recover: the device ran dry (a = the error it recovers from)
};

struct Record {
    std::atomic<uint64_t> sequence; // index + 1 once the record is complete
    int32_t kind;
    int32_t a, b, c;
    int64_t beginMicros, endMicros; // CLOCK_MONOTONIC
    float peak;
    int32_t pad;
};

constexpr uint64_t kCapacity = 1 << 16;

struct Ring {
    std::atomic<uint64_t> claimed;
    uint64_t capacity;
    Record records[kCapacity];
};

constexpr float kOnset = 4e-3f; // a new voice (-48 dB)

inline int64_t nowMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Maps the ring's file; create = size and zero it first (the harness), else it must exist.
inline Ring* mapRing(const char* path, bool create) {
    int fd = open(path, create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR, 0600);
    if (fd < 0) return nullptr;
    if (create && ftruncate(fd, off_t(sizeof(Ring))) != 0) {
        close(fd);
        return nullptr;
    }
    void* p = mmap(nullptr, sizeof(Ring), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) return nullptr;
    auto* ring = static_cast<Ring*>(p);
    if (create) ring->capacity = kCapacity;
    return ring;
}

inline void unmapRing(Ring* ring) {
    if (ring) munmap(ring, sizeof(Ring));
}

// Safe from any thread of the program: each record has its own slot, marked when complete.
inline void put(Ring* ring, int32_t kind, int64_t begin, int64_t end, int32_t a = 0, int32_t b = 0,
                int32_t c = 0, float peak = 0) {
    if (!ring) return;
    uint64_t index = ring->claimed.fetch_add(1, std::memory_order_relaxed);
    Record& r = ring->records[index % kCapacity];
    r.sequence.store(0, std::memory_order_relaxed);
    r.kind = kind;
    r.a = a;
    r.b = b;
    r.c = c;
    r.beginMicros = begin;
    r.endMicros = end;
    r.peak = peak;
    r.sequence.store(index + 1, std::memory_order_release);
}

} // namespace probe
