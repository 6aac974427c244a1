// Preloaded into the program the touch-latency harness measures (LD_PRELOAD), never linked into it:
// times every period SDL's ALSA driver hands to the device and says where in it the first sounding
// frame is. SDL's ALSA driver hands over its samples with snd_pcm_writei alone (blocking; it
// imports no mmap or other write call), so that call is where a sample enters the device.
// With TOUCH_LATENCY_TRACE=1 it also times the main thread's event waits, the presses they hand
// over and the presents, to see where a late click spent its time. Off without TOUCH_LATENCY_PROBE.
#include "probe_ring.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

probe::Ring* ring = nullptr;
bool tracing = false;

__attribute__((constructor)) void openRing() {
    const char* path = std::getenv(probe::kRingVariable);
    if (!path || !*path) return;
    ring = probe::mapRing(path, false);
    const char* trace = std::getenv(probe::kTraceVariable);
    tracing = ring && trace && std::strcmp(trace, "1") == 0;
}

// The real function: next in the global scope, or in a library the program opened locally (the
// JVM loads the toy, and SDL with it, with dlopen).
void* real(const char* name, const char* library) {
    if (void* f = dlsym(RTLD_NEXT, name)) return f;
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    return handle ? dlsym(handle, name) : nullptr;
}

template <typename F> F realSdl(F& cache, const char* name) {
    if (!cache) cache = reinterpret_cast<F>(real(name, "libSDL2-2.0.so.0"));
    return cache;
}

// The buffer's sample format, read back from the device once per handle.
struct Format {
    snd_pcm_t* pcm = nullptr;
    snd_pcm_format_t format = SND_PCM_FORMAT_UNKNOWN;
    unsigned channels = 0;
};
thread_local Format known;

float sampleAt(const void* buffer, snd_pcm_format_t format, size_t i) {
    switch (format) {
    case SND_PCM_FORMAT_FLOAT_LE:
        return std::fabs(static_cast<const float*>(buffer)[i]);
    case SND_PCM_FORMAT_S16_LE:
        return std::fabs(float(static_cast<const int16_t*>(buffer)[i]) / 32768.0f);
    case SND_PCM_FORMAT_S32_LE:
        return std::fabs(float(static_cast<const int32_t*>(buffer)[i]) / 2147483648.0f);
    default:
        return 0;
    }
}

} // namespace

extern "C" snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size) {
    using Write = snd_pcm_sframes_t (*)(snd_pcm_t*, const void*, snd_pcm_uframes_t);
    static Write next = reinterpret_cast<Write>(real("snd_pcm_writei", "libasound.so.2"));
    if (!ring) return next(pcm, buffer, size);
    int64_t begin = probe::nowMicros();
    if (known.pcm != pcm) {
        snd_pcm_hw_params_t* params = nullptr;
        snd_pcm_hw_params_malloc(&params);
        if (params && snd_pcm_hw_params_current(pcm, params) == 0) {
            snd_pcm_hw_params_get_format(params, &known.format);
            snd_pcm_hw_params_get_channels(params, &known.channels);
            known.pcm = pcm;
        }
        snd_pcm_hw_params_free(params);
    }
    int firstOnset = -1;
    float peak = 0;
    for (size_t frame = 0; frame < size && known.channels > 0; ++frame)
        for (unsigned c = 0; c < known.channels; ++c) {
            float a = sampleAt(buffer, known.format, frame * known.channels + c);
            peak = std::max(peak, a);
            if (a > probe::kOnset && firstOnset < 0) firstOnset = int(frame);
        }
    snd_pcm_sframes_t written = next(pcm, buffer, size);
    probe::put(ring, probe::kWrite, begin, probe::nowMicros(), int32_t(size), firstOnset,
               int32_t(known.format), peak);
    return written;
}

extern "C" int snd_pcm_recover(snd_pcm_t* pcm, int error, int silent) {
    using Recover = int (*)(snd_pcm_t*, int, int);
    static Recover next = reinterpret_cast<Recover>(real("snd_pcm_recover", "libasound.so.2"));
    int64_t begin = probe::nowMicros();
    int result = next(pcm, error, silent);
    probe::put(ring, probe::kRecover, begin, probe::nowMicros(), error);
    return result;
}

namespace {

bool isPress(const SDL_Event& e) {
    return (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) || e.type == SDL_FINGERDOWN;
}

} // namespace

extern "C" int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    using Wait = int (*)(SDL_Event*, int);
    static Wait next = nullptr;
    if (!tracing) return realSdl(next, "SDL_WaitEventTimeout")(event, timeout);
    int64_t begin = probe::nowMicros();
    int result = realSdl(next, "SDL_WaitEventTimeout")(event, timeout);
    int64_t end = probe::nowMicros();
    int type = result && event ? int(event->type) : 0;
    probe::put(ring, probe::kWait, begin, end, timeout, result, type);
    if (result && event && isPress(*event)) probe::put(ring, probe::kButtonDown, end, end, 1);
    return result;
}

// The toy waits on the X server's socket itself (a poll beside its wake-up's eventfd) and then
// takes SDL's events with SDL_PeepEvents: the thread that takes events so is its main thread, and
// that thread's polls with a timeout are its event waits.
std::atomic<pthread_t> peepingThread{};
std::atomic<bool> peeping{false};

extern "C" int SDL_PeepEvents(SDL_Event* events, int count, SDL_eventaction action, Uint32 first,
                              Uint32 last) {
    using Peep = int (*)(SDL_Event*, int, SDL_eventaction, Uint32, Uint32);
    static Peep next = nullptr;
    int result = realSdl(next, "SDL_PeepEvents")(events, count, action, first, last);
    if (tracing && action == SDL_GETEVENT) {
        if (!peeping.exchange(true)) peepingThread = pthread_self();
        if (result > 0 && events && isPress(events[0])) {
            int64_t now = probe::nowMicros();
            probe::put(ring, probe::kButtonDown, now, now, 3);
        }
    }
    return result;
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
    using Poll = int (*)(pollfd*, nfds_t, int);
    static Poll next = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
    if (!tracing || timeout == 0 || !peeping.load(std::memory_order_relaxed) ||
        !pthread_equal(peepingThread.load(std::memory_order_relaxed), pthread_self()))
        return next(fds, count, timeout);
    int64_t begin = probe::nowMicros();
    int result = next(fds, count, timeout);
    probe::put(ring, probe::kWait, begin, probe::nowMicros(), timeout, result);
    return result;
}

extern "C" int SDL_PollEvent(SDL_Event* event) {
    using Poll = int (*)(SDL_Event*);
    static Poll next = nullptr;
    int result = realSdl(next, "SDL_PollEvent")(event);
    if (tracing && result && event && isPress(*event)) {
        int64_t now = probe::nowMicros();
        probe::put(ring, probe::kButtonDown, now, now, 2);
    }
    return result;
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static Present next = nullptr;
    if (!tracing) return realSdl(next, "SDL_RenderPresent")(renderer);
    int64_t begin = probe::nowMicros();
    realSdl(next, "SDL_RenderPresent")(renderer);
    probe::put(ring, probe::kPresent, begin, probe::nowMicros());
}

extern "C" int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    using Update = int (*)(SDL_Texture*, const SDL_Rect*, const void*, int);
    static Update next = nullptr;
    if (!tracing) return realSdl(next, "SDL_UpdateTexture")(texture, rect, pixels, pitch);
    int64_t begin = probe::nowMicros();
    int result = realSdl(next, "SDL_UpdateTexture")(texture, rect, pixels, pitch);
    probe::put(ring, probe::kUpdate, begin, probe::nowMicros(), rect ? rect->w * rect->h : -1);
    return result;
}

// The window's own surface, which the toy presents through where SDL's renderer would use a
// software GL.
extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    using Update = int (*)(SDL_Window*);
    static Update next = nullptr;
    if (!tracing) return realSdl(next, "SDL_UpdateWindowSurface")(window);
    int64_t begin = probe::nowMicros();
    int result = realSdl(next, "SDL_UpdateWindowSurface")(window);
    probe::put(ring, probe::kPresent, begin, probe::nowMicros());
    return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    using Update = int (*)(SDL_Window*, const SDL_Rect*, int);
    static Update next = nullptr;
    if (!tracing) return realSdl(next, "SDL_UpdateWindowSurfaceRects")(window, rects, count);
    int64_t begin = probe::nowMicros();
    int result = realSdl(next, "SDL_UpdateWindowSurfaceRects")(window, rects, count);
    probe::put(ring, probe::kPresent, begin, probe::nowMicros(), count);
    return result;
}
