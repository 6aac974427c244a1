/*
 * Writes float WAV files whose sizes are filled in at the end, and reads float or 16-bit files
 * back. WavWriter::open() puts down a fixed header with zero sizes, write() appends samples and
 * counts frames, and close() seeks back to patch three sizes from that count. readWavFile() loads
 * the whole file, walks its chunks and converts the samples to float.
 */
#include "engine/audio/WavFile.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

namespace eng::audio {

static_assert(std::endian::native == std::endian::little,
              "WAV samples are written as raw little-endian floats");

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Header layout written by WavWriter: RIFF(12) fmt(8+18) fact(8+4) data(8).
constexpr long kRiffSizeAt = 4;
// 12 + 26 + 8 = 46, which puts the data size at 54 and the first sample at byte 58.
constexpr long kFactValueAt = 12 + 26 + 8;
constexpr long kDataSizeAt = kFactValueAt + 4 + 4;
constexpr long kHeaderBytes = kDataSizeAt + 4;

void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}
uint16_t get16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
// Each byte is widened before shifting, since a top byte of 0x80 or more would overflow a plain
// int.
uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool patch32(std::FILE* f, long at, uint32_t v) {
    std::string s;
    put32(s, v);
    return std::fseek(f, at, SEEK_SET) == 0 && std::fwrite(s.data(), 1, 4, f) == 4;
}

} // namespace

bool WavWriter::open(const std::string& path, int sampleRate, int channels, std::string* error) {
    // Finishes a file that is still open, so one writer can be used for several in turn.
    close();
    if (sampleRate <= 0 || channels <= 0) return fail(error, "bad WAV layout for " + path);
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return fail(error, "cannot create " + path);
    channels_ = channels;
    frames_ = 0;
    failed_ = false;
    std::string h;
    h += "RIFF";
    put32(h, 0);
    h += "WAVEfmt ";
    put32(h, 18);
    put16(h, kFormatFloat);
    put16(h, uint16_t(channels));
    put32(h, uint32_t(sampleRate));
    put32(h, uint32_t(sampleRate * channels * 4));
    put16(h, uint16_t(channels * 4));
    put16(h, 32);
    put16(h, 0); // no extension bytes
    h += "fact";
    put32(h, 4);
    put32(h, 0);
    h += "data";
    put32(h, 0);
    // The length check ties the header built above to the offsets close() patches; a field added
    // to one but not the other fails here.
    if (long(h.size()) != kHeaderBytes || std::fwrite(h.data(), 1, h.size(), file_) != h.size()) {
        close();
        return fail(error, "cannot write " + path);
    }
    return true;
}

bool WavWriter::write(const float* samples, size_t frames) {
    if (!file_ || failed_) return false;
    size_t n = frames * size_t(channels_);
    // A short write counts as a failure and leaves frames_ as it was. Later calls are then
    // refused.
    if (std::fwrite(samples, sizeof(float), n, file_) != n)
        failed_ = true;
    else
        frames_ += int64_t(frames);
    return !failed_;
}

bool WavWriter::close() {
    if (!file_) return false;
    uint64_t dataBytes = uint64_t(frames_) * uint64_t(channels_) * 4;
    // The RIFF size leaves out the file's first 8 bytes and must fit 32 bits; beyond that the
    // sizes stay zero and close() returns false. One second of 48 kHz stereo has 384000 data bytes
    // and a RIFF size of 384050.
    bool ok = !failed_ && dataBytes + kHeaderBytes - 8 <= 0xFFFFFFFFu;
    ok = ok && patch32(file_, kRiffSizeAt, uint32_t(dataBytes + kHeaderBytes - 8));
    ok = ok && patch32(file_, kFactValueAt, uint32_t(frames_));
    ok = ok && patch32(file_, kDataSizeAt, uint32_t(dataBytes));
    // fclose comes first in the expression so that the file is closed even after a failure, and
    // its own result counts because it may flush buffered samples.
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    return ok;
}

bool readWavFile(const std::string& path, WavData& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open " + path);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(error, "not a WAV file: " + path);
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        size_t size = get32(chunk + 4);
        size_t body = at + 8;
        // The loop condition guarantees body <= bytes.size(), so the subtraction cannot wrap.
        if (size > bytes.size() - body) size = bytes.size() - body; // tolerate a truncated last chunk
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format = get16(chunk + 8);
            channels = get16(chunk + 10);
            rate = get32(chunk + 12);
            bits = get16(chunk + 22);
            // An extensible header keeps the actual format code at the start of its subformat
            // field, 24 bytes into the chunk body.
            if (format == kFormatExtensible && size >= 26) format = get16(chunk + 8 + 24);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
        }
        // Chunks are padded to an even length: a size of 5 advances by 6.
        at = body + size + (size & 1);
    }
    if (!data || channels == 0 || rate == 0) return fail(error, "WAV file without format or data: " + path);
    out.sampleRate = int(rate);
    out.channels = channels;
    out.samples.clear();
    if (format == kFormatFloat && bits == 32) {
        out.samples.resize(dataSize / 4);
        std::memcpy(out.samples.data(), data, out.samples.size() * 4);
    } else if (format == kFormatPcm && bits == 16) {
        out.samples.resize(dataSize / 2);
        // Maps -32768 to -1.0 and 32767 to just under 1.0.
        for (size_t i = 0; i < out.samples.size(); ++i)
            out.samples[i] = float(int16_t(get16(data + 2 * i))) / 32768.0f;
    } else {
        return fail(error, "unsupported WAV sample format in " + path);
    }
    // Drops an incomplete last frame: 7 stereo samples make 3 frames, so 6 are kept.
    out.samples.resize(out.frames() * channels);
    return true;
}

} // namespace eng::audio
