#pragma once
// Small Ogg Vorbis files made on the spot for the audio tests: sines of known frequency, level and
// length, encoded with libvorbisenc.
#include "support/TempDir.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace audio_fixtures {

struct Sine {
    int rate = 48000;
    int channels = 1;
    double seconds = 0.5;
    double frequency = 440.0;
    float leftLevel = 0.5f;  // peak amplitude
    float rightLevel = 0.5f; // stereo only
    float quality = 0.6f;    // Vorbis VBR quality
    int serial = 1;          // of the Ogg stream (the links of a chained file differ)
};

inline bool writeSineOgg(const std::string& path, const Sine& s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, s.channels, s.rate, s.quality) != 0) {
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, s.serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, size_t(og.header_len), f);
        std::fwrite(og.body, 1, size_t(og.body_len), f);
    }
    const long total = std::lround(s.seconds * s.rate);
    const double w = 2.0 * M_PI * s.frequency / s.rate;
    bool eos = false;
    for (long at = 0; !eos;) {
        long n = std::min<long>(1024, total - at);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (long i = 0; i < n; ++i) {
                double v = std::sin(w * double(at + i));
                buf[0][i] = float(s.leftLevel * v);
                if (s.channels > 1) buf[1][i] = float(s.rightLevel * v);
            }
            vorbis_analysis_wrote(&vd, int(n));
            at += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    std::fwrite(og.header, 1, size_t(og.header_len), f);
                    std::fwrite(og.body, 1, size_t(og.body_len), f);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return std::fclose(f) == 0;
}

// A fresh folder under the system temp directory, removed with the object.
using TempDir = testsupport::TempDir;

} // namespace audio_fixtures
