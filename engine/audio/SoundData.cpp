#include "engine/audio/SoundData.h"

#include <cstring>

namespace eng::audio {

SoundData toSixteenBit(const PcmData& pcm) {
    SoundData out;
    out.sampleRate = pcm.sampleRate;
    out.channels = pcm.channels;
    out.samples.resize(pcm.samples.size());
    sixteenBitSamples(pcm.samples.data(), pcm.samples.size(), out.samples.data());
    return out;
}

SoundData withQuietTail(const SoundData& decoded) {
    // Shorter tails are not worth a second block and the mixer's crossing between them.
    constexpr size_t kMinQuietFrames = 4800;
    const size_t channels = size_t(std::max(decoded.channels, 1));
    const std::vector<int16_t>& in = decoded.samples;
    size_t end = in.size();
    while (end > 0 && in[end - 1] >= -128 && in[end - 1] <= 127)
        --end;
    size_t head = std::min((end + channels - 1) / channels * channels, in.size());
    if (!decoded.quiet.empty() || in.size() - head < kMinQuietFrames * channels || head < 4 * channels)
        head = in.size();
    SoundData out;
    out.sampleRate = decoded.sampleRate;
    out.channels = decoded.channels;
    out.samples.assign(in.begin(), in.begin() + std::ptrdiff_t(head));
    out.quiet.reserve(in.size() - head + decoded.quiet.size());
    for (size_t i = head; i < in.size(); ++i)
        out.quiet.push_back(int8_t(in[i]));
    out.quiet.insert(out.quiet.end(), decoded.quiet.begin(), decoded.quiet.end());
    return out;
}

void sixteenBitSamples(const float* in, size_t n, int16_t* out) {
    // The compiler's own vector types: SSE2 on x86-64, NEON on arm64, no intrinsics of either.
    typedef float F4 __attribute__((vector_size(16)));
    typedef int32_t I4 __attribute__((vector_size(16)));
    const F4 zero = {0, 0, 0, 0}, scale = zero + 32768.0f, top = zero + 32767.0f, bottom = zero - 32768.0f,
             half = zero + 0.5f;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        F4 x;
        std::memcpy(&x, in + i, sizeof x);
        x *= scale;
        // NaN is unequal to itself and becomes 0 here; it would slip through both clamps, whose
        // comparisons are false for it.
        x = x == x ? x : zero;
        x = x > top ? top : x;
        x = x < bottom ? bottom : x;
        I4 t = __builtin_convertvector(x, I4);
        const F4 f = x - __builtin_convertvector(t, F4);
        // For 2.5, t is 2 and f is 0.5, giving 2 + 1 = 3; for -2.5 it gives -2 - 1 = -3.
        t = t - (f >= half) + (f <= -half); // a true comparison is -1
        for (int k = 0; k < 4; ++k)
            out[i + size_t(k)] = int16_t(t[k]);
    }
    for (; i < n; ++i)
        out[i] = sixteenBitSample(in[i]);
}

} // namespace eng::audio
