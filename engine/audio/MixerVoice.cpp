#include "engine/audio/MixerVoice.h"

#include <algorithm>
#include <cmath>

namespace eng::audio {

namespace {

// Ramp length proportional to the distance covered, so a half-finished fade reverses at the same
// slope instead of jumping.
int rampFrames(float from, float to, int fullScaleFrames) {
    // With 240 full-scale frames, 0 to 1 takes 240 and 0.5 to 0 takes 120. The minimum of 1 keeps
    // callers from dividing by zero when the value is already at its target.
    return std::max(1, int(std::ceil(std::fabs(to - from) * float(fullScaleFrames))));
}

// 4-point cubic Hermite (Catmull-Rom) interpolation; t = 0 returns x0 exactly, so sources at the
// output rate pass through bit for bit.
inline float hermite(float xm1, float x0, float x1, float x2, float t) {
    float c1 = 0.5f * (x1 - xm1);
    float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + x0;
}

// Passed by value: the inner loops advance their own copies, and mixInto moves the voice's fields
// afterwards.
struct Ramp {
    float value;
    float step;
};

// One block of a sound's samples (its 16-bit head or its quiet end) for the interior loops.
template <class T> struct Source {
    const T* data;
    int64_t frames;
    int stride;
    int rightOffset;
    double step;
};

// Interior frames at the output rate: a plain scaled copy.
template <class T> void mixSameRate(const Source<T>& v, double& pos, float* out, int n, Ramp gain, Ramp env) {
    const int s = v.stride;
    const int r = v.rightOffset;
    const T* p = v.data + int64_t(pos) * s;
    // The 16-bit scale is a power of two, so folding it into the gain ramp changes no result.
    gain.value *= SoundData::kScale;
    gain.step *= SoundData::kScale;
    if (s == 1) {
        for (int k = 0; k < n; ++k) {
            float x = float(p[k]) * (gain.value * env.value);
            out[2 * k] += x;
            out[2 * k + 1] += x;
            gain.value += gain.step;
            env.value += env.step;
        }
    } else {
        for (int k = 0; k < n; ++k, p += s) {
            float g = gain.value * env.value;
            out[2 * k] += float(p[0]) * g;
            out[2 * k + 1] += float(p[r]) * g;
            gain.value += gain.step;
            env.value += env.step;
        }
    }
    pos += n;
}

// Interior frames of a resampled voice: every tap (i-1 .. i+2) is inside the source, so no bounds
// checks (maxI only guards against rounding). The position runs in 32.32 fixed point and the
// Catmull-Rom weights are computed once per frame and shared by both channels.
template <bool Mono, class T>
void mixResampled(const Source<T>& v, double& pos, float* out, int n, Ramp gain, Ramp env) {
    constexpr double kOne = 4294967296.0;
    const T* x = v.data;
    const int s = v.stride;
    const int64_t maxI = v.frames - 3;
    uint64_t p = uint64_t(pos * kOne);
    const uint64_t dp = uint64_t(v.step * kOne + 0.5);
    for (int k = 0; k < n; ++k, p += dp) {
        int64_t i = std::min(int64_t(p >> 32), maxI);
        float t = float(uint32_t(p)) * float(1.0 / kOne);
        float t2 = t * t;
        float t3 = t2 * t;
        float g = 0.5f * gain.value * env.value * SoundData::kScale;
        float wm = g * (2.0f * t2 - t3 - t);
        float w0 = g * (3.0f * t3 - 5.0f * t2 + 2.0f);
        float w1 = g * (4.0f * t2 - 3.0f * t3 + t);
        float w2 = g * (t3 - t2);
        const T* q = x + i * s;
        float left = wm * float(q[-s]) + w0 * float(q[0]) + w1 * float(q[s]) + w2 * float(q[2 * s]);
        float right = left;
        if constexpr (!Mono)
            right = wm * float(q[1 - s]) + w0 * float(q[1]) + w1 * float(q[1 + s]) + w2 * float(q[1 + 2 * s]);
        out[2 * k] += left;
        out[2 * k + 1] += right;
        gain.value += gain.step;
        env.value += env.step;
    }
    pos = double(p) / kOne;
}

template <class T> void mixInterior(const Source<T>& v, double& pos, float* out, int n, Ramp gain, Ramp env) {
    if (v.step == 1.0 && pos == std::floor(pos))
        mixSameRate(v, pos, out, n, gain, env);
    else if (v.rightOffset == 0)
        mixResampled<true>(v, pos, out, n, gain, env);
    else
        mixResampled<false>(v, pos, out, n, gain, env);
}

// One frame near either end of the source: taps outside it read the other end when looping and
// silence otherwise.
void mixEdgeFrame(const MixerVoice& v, double& pos, float* out, float g) {
    auto tap = [&](int64_t j, int channel) -> float {
        if (j < 0 || j >= v.frames) {
            if (!v.loop) return 0.0f;
            j %= v.frames;
            if (j < 0) j += v.frames;
        }
        const int64_t k = j * v.stride + channel, head = v.headFrames * v.stride;
        return float(k < head ? v.data[k] : v.quiet[k - head]) * SoundData::kScale;
    };
    int64_t i = int64_t(std::floor(pos));
    float t = float(pos - double(i));
    out[0] += g * hermite(tap(i - 1, 0), tap(i, 0), tap(i + 1, 0), tap(i + 2, 0), t);
    int r = v.rightOffset;
    out[1] += g * hermite(tap(i - 1, r), tap(i, r), tap(i + 1, r), tap(i + 2, r), t);
    pos += v.step;
}

} // namespace

void MixerVoice::start(int voiceId, const SoundData& pcm, int outputRate, bool looping, float volume,
                       double startFrame) {
    id = voiceId;
    data = pcm.samples.data();
    quiet = pcm.quiet.empty() ? nullptr : pcm.quiet.data();
    headFrames = int64_t(pcm.headFrames());
    frames = int64_t(pcm.frames());
    stride = std::max(1, pcm.channels);
    rightOffset = pcm.channels >= 2 ? 1 : 0;
    step = pcm.sampleRate > 0 ? double(pcm.sampleRate) / double(outputRate) : 1.0;
    loop = looping;
    pos = std::clamp(startFrame, 0.0, double(frames));
    gain = gainTarget = volume;
    gainStep = 0.0f;
    gainRemain = 0;
    env = 0.0f;
    envTarget = 1.0f;
    envRemain = kOnsetFrames;
    envStep = 1.0f / float(kOnsetFrames);
    firstOutputFrame = -1;
    phase = frames > 0 ? Phase::Playing : Phase::Finished;
}

// Ramps from the current gain, not the old target, so a change made during another ramp does not
// jump. It is separate from the envelope and leaves a running fade undisturbed.
void MixerVoice::setVolume(float volume) {
    gainTarget = volume;
    gainRemain = rampFrames(gain, volume, kFadeFrames);
    gainStep = (volume - gain) / float(gainRemain);
}

static void rampTo(float& value, float& target, float& step, int& remain, float to) {
    target = to;
    remain = rampFrames(value, to, kFadeFrames);
    step = (to - value) / float(remain);
}

void MixerVoice::pause() {
    if (phase != Phase::Playing) return;
    phase = Phase::Pausing;
    rampTo(env, envTarget, envStep, envRemain, 0.0f);
}

void MixerVoice::resume() {
    if (phase != Phase::Paused && phase != Phase::Pausing) return;
    phase = Phase::Playing;
    rampTo(env, envTarget, envStep, envRemain, 1.0f);
}

// A paused voice is already silent and ends at once; a sounding one fades from its present
// envelope level.
void MixerVoice::stop() {
    if (phase == Phase::Paused) {
        phase = Phase::Finished;
    } else if (phase == Phase::Playing || phase == Phase::Pausing) {
        phase = Phase::Stopping;
        rampTo(env, envTarget, envStep, envRemain, 0.0f);
    }
}

void MixerVoice::seek(double frame) {
    pos = std::clamp(frame, 0.0, double(frames));
}

void MixerVoice::mixInto(float* out, int outFrames) {
    int done = 0;
    while (done < outFrames) {
        if (phase != Phase::Playing && phase != Phase::Pausing && phase != Phase::Stopping) return;
        if (pos >= double(frames)) {
            if (!loop) {
                phase = Phase::Finished;
                return;
            }
            pos = std::fmod(pos, double(frames));
        }
        int n = outFrames - done;
        if (envRemain > 0) n = std::min(n, envRemain);
        if (gainRemain > 0) n = std::min(n, gainRemain);
        Ramp g{gain, gainRemain > 0 ? gainStep : 0.0f};
        Ramp e{env, envRemain > 0 ? envStep : 0.0f};
        float* o = out + 2 * done;
        // The interior loops run inside one block, every tap in it; frames whose taps reach past
        // a block's end (the sound's first and last two, and three where the quiet end begins)
        // take the edge path. At the output rate both give the same values.
        const int64_t head = quiet ? headFrames : frames;
        if (pos >= 1.0 && pos < double(head - 2)) {
            int64_t safe = std::max<int64_t>(1, int64_t((double(head - 2) - pos) / step));
            n = int(std::min<int64_t>(n, safe));
            mixInterior(Source<int16_t>{data, head, stride, rightOffset, step}, pos, o, n, g, e);
        } else if (quiet && pos >= double(head + 1) && pos < double(frames - 2)) {
            int64_t safe = std::max<int64_t>(1, int64_t((double(frames - 2) - pos) / step));
            n = int(std::min<int64_t>(n, safe));
            double local = pos - double(head);
            mixInterior(Source<int8_t>{quiet, frames - head, stride, rightOffset, step}, local, o, n, g, e);
            pos = local + double(head);
        } else {
            n = 1;
            mixEdgeFrame(*this, pos, o, g.value * e.value);
        }
        done += n;
        if (gainRemain > 0) {
            gainRemain -= n;
            gain = gainRemain > 0 ? gain + gainStep * float(n) : gainTarget;
        }
        if (envRemain > 0) {
            envRemain -= n;
            env = envRemain > 0 ? env + envStep * float(n) : envTarget;
        }
        if (envRemain == 0 && env <= 0.0f) {
            if (phase == Phase::Stopping) phase = Phase::Finished;
            if (phase == Phase::Pausing) phase = Phase::Paused;
        }
    }
}

} // namespace eng::audio
