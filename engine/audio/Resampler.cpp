/*
 * Converts a whole interleaved buffer in one soxr call, writing to a second buffer that replaces
 * the input on success.
 */
#include "engine/audio/Resampler.h"

#include <soxr.h>

#include <cmath>

namespace eng::audio {

bool resampleTo(PcmData& pcm, int rate, std::string* error) {
    if (pcm.sampleRate == rate || pcm.channels < 1 || pcm.frames() == 0) {
        // An empty sound has nothing to convert but still takes the new rate.
        if (pcm.frames() == 0) pcm.sampleRate = rate;
        return true;
    }
    const double ratio = double(rate) / double(pcm.sampleRate);
    // Rounded up plus one spare frame: 1000 frames from 24000 to 48000 get room for 2001.
    std::vector<float> out(size_t(std::ceil(double(pcm.frames()) * ratio) + 1) * size_t(pcm.channels));
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    size_t done = 0;
    soxr_error_t failed = soxr_oneshot(double(pcm.sampleRate), double(rate), unsigned(pcm.channels),
                                       pcm.samples.data(), pcm.frames(), nullptr, out.data(),
                                       out.size() / size_t(pcm.channels), &done, &io, &quality, nullptr);
    // Returning here leaves pcm with its old samples and rate.
    if (failed) {
        if (error) *error = std::string("resampling failed: ") + failed;
        return false;
    }
    // Drops the frames soxr did not fill.
    out.resize(done * size_t(pcm.channels));
    pcm.samples = std::move(out);
    pcm.sampleRate = rate;
    return true;
}

} // namespace eng::audio
