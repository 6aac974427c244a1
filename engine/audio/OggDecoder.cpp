#include "engine/audio/OggDecoder.h"

#include "engine/audio/Resampler.h"
#include "engine/audio/SoundData.h"
#include "engine/audio/VorbisSetup.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace eng::audio {

namespace {
// Decoded files are capped so that a broken or hostile file cannot exhaust memory.
constexpr size_t kMaxSamples = size_t(48000) * 2 * 60 * 10; // ten minutes of stereo at 48 kHz
// Far more than ten minutes of any sensible bitrate; a bigger file is refused unread.
constexpr long kMaxFileBytes = long(64) << 20;

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool readWhole(const std::string& path, std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    bool ok = size > 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok;
}

// The granule position of the last page of stream `serial`: its length in frames, to size the
// output once. Only a hint (a chained file's links add up); 0 when there is none.
size_t lastGranule(const std::vector<unsigned char>& b, long serial) {
    auto le = [&](size_t at, int n) {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | b[at + size_t(i)];
        return v;
    };
    for (size_t i = b.size() >= 27 ? b.size() - 27 : 0; i-- > 0;) {
        if (std::memcmp(&b[i], "OggS", 4) != 0 || b[i + 4] != 0) continue;
        if (long(le(i + 14, 4)) != long(uint32_t(serial))) continue;
        int64_t granule = int64_t(le(i + 6, 8));
        return granule > 0 ? size_t(std::min<int64_t>(granule, int64_t(kMaxSamples))) : 0;
    }
    return 0;
}

struct OggStreams {
    ogg_sync_state sync;
    ogg_stream_state stream;
    OggStreams() {
        ogg_sync_init(&sync);
        ogg_stream_init(&stream, 0);
    }
    ~OggStreams() {
        ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
};

// Decodes the file's Vorbis stream (and any chained links of the same layout): begin(rate,
// channels, framesHint) once its headers are read, then write(planes, frames) per decoded block.
// Built on libogg and libvorbis directly (not vorbisfile) so that the codebooks built from a
// setup header can be kept for the next file encoded alike (VorbisSetup).
template <typename Begin, typename Write>
bool decodeVorbis(const std::string& path, Begin begin, Write write, std::string* error) {
    const std::string unreadable = "not an Ogg Vorbis file or unreadable: " + path;
    std::vector<unsigned char> bytes;
    if (!readWhole(path, bytes)) return fail(error, unreadable);
    OggStreams ogg;
    std::memcpy(ogg_sync_buffer(&ogg.sync, long(bytes.size())), bytes.data(), bytes.size());
    ogg_sync_wrote(&ogg.sync, long(bytes.size()));

    VorbisSetup& setup = VorbisSetup::forThisThread();
    std::string headers[3];
    int headerCount = 0, rate = 0, channels = 0;
    long serial = 0;
    bool inStream = false, ended = false, started = false;
    size_t total = 0;
    ogg_page page;
    ogg_packet packet;
    for (int got; (got = ogg_sync_pageout(&ogg.sync, &page)) != 0;) {
        if (got < 0) continue; // bytes skipped to the next page
        if (ogg_page_bos(&page) && (!inStream || ended)) {
            // The first stream, or the next link of a chained file.
            serial = ogg_page_serialno(&page);
            ogg_stream_reset_serialno(&ogg.stream, int(serial));
            inStream = true;
            ended = false;
            headerCount = 0;
        }
        // Pages of streams multiplexed beside ours are not ours to decode.
        if (!inStream || ogg_page_serialno(&page) != serial || ogg_stream_pagein(&ogg.stream, &page) != 0)
            continue;
        while ((got = ogg_stream_packetout(&ogg.stream, &packet)) != 0) {
            if (got < 0) continue; // a gap in the data is recoverable
            if (headerCount < 3) {
                if (headerCount == 0 && !vorbis_synthesis_idheader(&packet)) return fail(error, unreadable);
                headers[headerCount++].assign(reinterpret_cast<const char*>(packet.packet),
                                              size_t(packet.bytes));
                if (headerCount < 3) continue;
                if (!setup.prepare(headers[0], headers[1], headers[2])) return fail(error, unreadable);
                const vorbis_info& info = setup.info();
                if (!started) {
                    if (info.channels < 1 || info.channels > 8 || info.rate <= 0)
                        return fail(error, "unsupported stream layout: " + path);
                    rate = int(info.rate);
                    channels = info.channels;
                    begin(rate, channels, lastGranule(bytes, serial));
                    started = true;
                } else if (info.channels != channels || info.rate != rate) {
                    return fail(error, "chained streams of different layouts: " + path);
                }
                continue;
            }
            // A packet that does not decode is skipped, as vorbisfile skips it.
            if (vorbis_synthesis(&setup.block(), &packet) == 0)
                vorbis_synthesis_blockin(&setup.dsp(), &setup.block());
            float** pcm = nullptr;
            for (int n; (n = vorbis_synthesis_pcmout(&setup.dsp(), &pcm)) > 0;) {
                total += size_t(n) * size_t(channels);
                if (total > kMaxSamples) return fail(error, "file too long: " + path);
                write(pcm, size_t(n));
                vorbis_synthesis_read(&setup.dsp(), n);
            }
        }
        if (ogg_page_eos(&page)) ended = true;
    }
    if (!started) return fail(error, unreadable);
    return true;
}

void convertRun(const float* in, size_t n, float* out) {
    std::copy(in, in + n, out);
}
void convertRun(const float* in, size_t n, int16_t* out) {
    sixteenBitSamples(in, n, out);
}

// Appends frames of planar samples to interleaved ones, each value through convert.
template <typename Sample, typename Convert>
void appendInterleaved(std::vector<Sample>& out, float** planes, size_t frames, int channelCount,
                       Convert convert) {
    const size_t channels = size_t(channelCount), at = out.size();
    out.resize(at + frames * channels);
    Sample* dst = out.data() + at;
    if (channels == 1) {
        convertRun(planes[0], frames, dst);
        return;
    }
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c)
            *dst++ = convert(planes[c][i]);
}

float asFloat(float v) {
    return v;
}
} // namespace

bool decodeOggFile(const std::string& path, PcmData& out, std::string* error) {
    out.samples.clear();
    return decodeVorbis(
        path,
        [&](int rate, int channels, size_t frames) {
            out.sampleRate = rate;
            out.channels = channels;
            out.samples.reserve(frames * size_t(channels));
        },
        [&](float** planes, size_t frames) {
            appendInterleaved(out.samples, planes, frames, out.channels, asFloat);
        },
        error);
}

bool decodeOggSound(const std::string& path, int rate, SoundData& out, std::string* error) {
    // Straight to 16-bit at the output rate; through float and soxr at any other.
    PcmData pcm;
    out.samples.clear();
    bool direct = false;
    bool ok = decodeVorbis(
        path,
        [&](int fileRate, int channels, size_t frames) {
            direct = fileRate == rate;
            out.sampleRate = pcm.sampleRate = fileRate;
            out.channels = pcm.channels = channels;
            if (direct)
                out.samples.reserve(frames * size_t(channels));
            else
                pcm.samples.reserve(frames * size_t(channels));
        },
        [&](float** planes, size_t frames) {
            if (direct)
                appendInterleaved(out.samples, planes, frames, out.channels, sixteenBitSample);
            else
                appendInterleaved(pcm.samples, planes, frames, pcm.channels, asFloat);
        },
        error);
    if (!ok) return false;
    if (direct) return true;
    if (!resampleTo(pcm, rate, error)) return false;
    out = toSixteenBit(pcm);
    return true;
}

} // namespace eng::audio
