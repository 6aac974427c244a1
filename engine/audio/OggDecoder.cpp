#include "engine/audio/OggDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>

namespace eng::audio {

namespace {
// Decoded files are capped so that a broken or hostile file cannot exhaust memory.
constexpr size_t kMaxSamples = size_t(48000) * 2 * 60 * 10; // ten minutes of stereo at 48 kHz

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}
} // namespace

bool decodeOggFile(const std::string& path, PcmData& out, std::string* error) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return fail(error, "not an Ogg Vorbis file or unreadable: " + path);
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate <= 0) {
        ov_clear(&vf);
        return fail(error, "unsupported stream layout: " + path);
    }
    out.sampleRate = int(info->rate);
    out.channels = info->channels;
    out.samples.clear();
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (total > 0) out.samples.reserve(std::min(size_t(total) * size_t(info->channels), kMaxSamples));
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            if (n == OV_HOLE) continue; // a gap in the data is recoverable
            ov_clear(&vf);
            return fail(error, "corrupt Vorbis data: " + path);
        }
        const size_t at = out.samples.size(), channels = size_t(out.channels);
        if (at + size_t(n) * channels > kMaxSamples) {
            ov_clear(&vf);
            return fail(error, "file too long: " + path);
        }
        // Grown once to the stream's length (reserved above), then written in place.
        out.samples.resize(at + size_t(n) * channels);
        float* dst = out.samples.data() + at;
        if (channels == 1) {
            std::copy(pcm[0], pcm[0] + n, dst);
        } else {
            for (long i = 0; i < n; ++i)
                for (size_t c = 0; c < channels; ++c)
                    *dst++ = pcm[c][i];
        }
    }
    ov_clear(&vf);
    return true;
}

} // namespace eng::audio
