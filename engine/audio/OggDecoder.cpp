#include "engine/audio/OggDecoder.h"

#include "engine/audio/Resampler.h"
#include "engine/audio/SoundData.h"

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

// An open file; closed however decoding ends.
struct OggFile {
    OggVorbis_File vf{};
    bool open = false;
    ~OggFile() {
        if (open) ov_clear(&vf);
    }
};

bool openOgg(const std::string& path, OggFile& file, int& rate, int& channels, std::string* error) {
    if (ov_fopen(path.c_str(), &file.vf) != 0)
        return fail(error, "not an Ogg Vorbis file or unreadable: " + path);
    file.open = true;
    vorbis_info* info = ov_info(&file.vf, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate <= 0)
        return fail(error, "unsupported stream layout: " + path);
    rate = int(info->rate);
    channels = info->channels;
    return true;
}

// Every frame of the stream into `samples`, interleaved, each value through `convert`; the vector
// is grown once to the stream's length and then written in place.
template <typename Sample, typename Convert>
bool readAll(const std::string& path, OggFile& file, int rate, int channelCount, std::vector<Sample>& samples,
             Convert convert, std::string* error) {
    OggVorbis_File* vf = &file.vf;
    samples.clear();
    const size_t channels = size_t(channelCount);
    ogg_int64_t total = ov_pcm_total(vf, -1);
    if (total > 0) samples.reserve(std::min(size_t(total) * channels, kMaxSamples));
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            if (n == OV_HOLE) continue; // a gap in the data is recoverable
            return fail(error, "corrupt Vorbis data: " + path);
        }
        // A chained file's later link could have other channels: only links like the first are taken.
        vorbis_info* link = ov_info(vf, section);
        if (!link || link->channels != channelCount || link->rate != rate)
            return fail(error, "chained streams of different layouts: " + path);
        const size_t at = samples.size();
        if (at + size_t(n) * channels > kMaxSamples) return fail(error, "file too long: " + path);
        samples.resize(at + size_t(n) * channels);
        Sample* dst = samples.data() + at;
        if (channels == 1) {
            std::transform(pcm[0], pcm[0] + n, dst, convert);
        } else {
            for (long i = 0; i < n; ++i)
                for (size_t c = 0; c < channels; ++c)
                    *dst++ = convert(pcm[c][i]);
        }
    }
    return true;
}

float asFloat(float v) {
    return v;
}
} // namespace

bool decodeOggFile(const std::string& path, PcmData& out, std::string* error) {
    OggFile file;
    return openOgg(path, file, out.sampleRate, out.channels, error) &&
           readAll(path, file, out.sampleRate, out.channels, out.samples, asFloat, error);
}

bool decodeOggSound(const std::string& path, int rate, SoundData& out, std::string* error) {
    OggFile file;
    int fileRate = 0, channels = 0;
    if (!openOgg(path, file, fileRate, channels, error)) return false;
    if (fileRate == rate) {
        out.sampleRate = rate;
        out.channels = channels;
        return readAll(path, file, rate, channels, out.samples, sixteenBitSample, error);
    }
    PcmData pcm;
    pcm.sampleRate = fileRate;
    pcm.channels = channels;
    if (!readAll(path, file, fileRate, channels, pcm.samples, asFloat, error) ||
        !resampleTo(pcm, rate, error))
        return false;
    out = toSixteenBit(pcm);
    return true;
}

} // namespace eng::audio
