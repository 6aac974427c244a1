/*
 * Samples pass through libvorbis block by block to become packets, libogg gathers the packets into
 * pages, and each page goes straight to the file. The header packets come first, then the audio in
 * chunks, then an empty chunk that marks the end of the stream. Failures surface as exceptions,
 * and unwinding closes the file before it frees the encoder state.
 */
#include "tools/sounds/VorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace sounds {

namespace {
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Owns the libvorbis/libogg encoder state so every exit path frees it.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Stays false until dsp, block and stream have all been initialised, so an early throw does
    // not make the destructor clear uninitialised structs.
    bool dspReady = false;
    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (dspReady) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

// A short write of either part throws, so a full disk does not pass as success.
void writePage(FILE* f, const ogg_page& page, const std::string& path) {
    if (std::fwrite(page.header, 1, size_t(page.header_len), f) != size_t(page.header_len) ||
        std::fwrite(page.body, 1, size_t(page.body_len), f) != size_t(page.body_len))
        throw std::runtime_error("cannot write " + path);
}
} // namespace

void writeOggVorbis(const std::string& path, const std::vector<float>& samples, int sampleRate,
                    double quality) {
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, 1, sampleRate, float(quality)) != 0)
        throw std::runtime_error("Vorbis encoder refuses rate/quality for " + path);
    vorbis_comment_add_tag(&e.comment, "ENCODER", "make-sounds");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    // A fixed stream serial keeps re-rendered files byte-identical when nothing changed.
    ogg_stream_init(&e.stream, 0x4d54);
    e.dspReady = true;

    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot create " + path);

    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &commentPacket);
    ogg_stream_packetin(&e.stream, &codebooks);
    ogg_page page;
    // Flushing forces the headers out even if they do not fill a page, because Vorbis audio must
    // start on a fresh page.
    while (ogg_stream_flush(&e.stream, &page))
        writePage(f.get(), page, path);

    const size_t chunk = 4096;
    size_t at = 0;
    bool ended = false;
    while (!ended) {
        // 10000 samples go in as 4096, 4096 and 1808, then n is 0; an empty vector starts at 0 and
        // ends the stream at once.
        size_t n = std::min(chunk, samples.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&e.dsp, 0); // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&e.dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                buffer[0][i] = samples[at + i];
            vorbis_analysis_wrote(&e.dsp, int(n));
            at += n;
        }
        // One chunk may yield no block or several, since the encoder holds samples back as
        // look-ahead.
        while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
            vorbis_analysis(&e.block, nullptr);
            vorbis_bitrate_addblock(&e.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.dsp, &packet)) {
                ogg_stream_packetin(&e.stream, &packet);
                while (ogg_stream_pageout(&e.stream, &page)) {
                    writePage(f.get(), page, path);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        if (n == 0 && !ended) {
            // Flush whatever is left if the end-of-stream page has not come out yet.
            while (ogg_stream_flush(&e.stream, &page)) {
                writePage(f.get(), page, path);
                if (ogg_page_eos(&page)) ended = true;
            }
            // Set even without an end-of-stream page, so the loop cannot run forever.
            ended = true;
        }
    }
    // Buffered data may fail only here, and FileCloser ignores what fclose returns.
    if (std::fflush(f.get()) != 0) throw std::runtime_error("cannot write " + path);
}

} // namespace sounds
