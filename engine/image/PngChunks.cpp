#include "engine/image/PngChunks.h"

#include "engine/image/ImageDecoders.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>

namespace eng::image {

namespace {

constexpr size_t kSignatureBytes = 8;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu; // the format's own limit

bool isAncillary(const uint8_t* type) {
    return (type[0] & 0x20) != 0;
}

// The ancillary chunks that change the pixels libpng gives us; everything else of that kind
// (text, time, palette suggestions, unknown ones) is dropped unread.
bool changesPixels(std::string_view type) {
    for (std::string_view used : {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "bKGD"})
        if (type == used) return true;
    return false;
}

int channelsOf(uint8_t colourType) {
    switch (colourType) {
    case 0:
        return 1; // grey
    case 2:
        return 3; // RGB
    case 3:
        return 1; // palette index
    case 4:
        return 2; // grey + alpha
    case 6:
        return 4; // RGBA
    default:
        return 0;
    }
}

uint64_t rowsBytes(uint64_t width, uint64_t height, uint64_t bitsPerPixel) {
    if (width == 0 || height == 0) return 0;
    return height * (1 + (width * bitsPerPixel + 7) / 8); // each row starts with its filter byte
}

// The inflated size of the image data: the rows with their filter bytes, per Adam7 pass if
// interlaced.
uint64_t rawImageBytes(uint32_t w, uint32_t h, uint64_t bitsPerPixel, bool interlaced) {
    if (!interlaced) return rowsBytes(w, h, bitsPerPixel);
    static constexpr uint32_t xStart[7] = {0, 4, 0, 2, 0, 1, 0}, xStep[7] = {8, 8, 4, 4, 2, 2, 1};
    static constexpr uint32_t yStart[7] = {0, 0, 4, 0, 2, 0, 1}, yStep[7] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        const uint64_t pw = w > xStart[p] ? (uint64_t(w) - xStart[p] + xStep[p] - 1) / xStep[p] : 0;
        const uint64_t ph = h > yStart[p] ? (uint64_t(h) - yStart[p] + yStep[p] - 1) / yStep[p] : 0;
        total += rowsBytes(pw, ph, bitsPerPixel);
    }
    return total;
}

struct Chunk {
    const uint8_t* start; // its length field
    uint32_t length;
    std::string_view type;
};

// Inflates the image data (the IDAT chunks' contents, in order) into a scratch buffer, counting,
// and says whether it ends within `limit` bytes. A stream that is broken or ends early is left
// to libpng, which reports it as such.
bool inflatesWithin(const std::vector<Chunk>& idat, uint64_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return true;
    uint8_t scratch[1 << 15];
    uint64_t produced = 0;
    bool within = true;
    for (const Chunk& c : idat) {
        z.next_in = const_cast<Bytef*>(c.start + 8);
        z.avail_in = c.length;
        int ret = Z_OK;
        while (z.avail_in > 0 && ret == Z_OK) {
            z.next_out = scratch;
            z.avail_out = sizeof scratch;
            ret = inflate(&z, Z_NO_FLUSH);
            produced += sizeof scratch - z.avail_out;
            if (produced > limit) within = false;
            if (!within || ret == Z_BUF_ERROR) break;
        }
        if (!within || ret != Z_OK) break;
    }
    inflateEnd(&z);
    return within;
}

} // namespace

PngWalk walkPngChunks(const uint8_t* data, size_t size, int maxSide, bool inflateImageData) {
    PngWalk walk;
    auto refuse = [&](std::string why) {
        walk.refusal = "not a readable PNG image: " + why;
        walk.kept.clear();
        return walk;
    };
    if (size < kSignatureBytes) return refuse("file truncated");
    std::vector<Chunk> chunks, idat;
    bool dropped = false;
    uint64_t idatBytes = 0;
    size_t at = kSignatureBytes;
    for (;;) {
        if (size - at < 12) return refuse("file truncated");
        const uint32_t length = pngUint32(data + at);
        const std::string_view type(reinterpret_cast<const char*>(data + at + 4), 4);
        if (length > kMaxChunkLength || length > size - at - 12)
            return refuse("chunk " + std::string(type) + " claims " + std::to_string(length) +
                          " bytes, more than the file holds");
        if (chunks.empty() && (type != "IHDR" || length != 13)) return refuse("no header chunk first");
        if (isAncillary(data + at + 4)) {
            if (length > kMaxAncillaryChunkBytes)
                return refuse("ancillary chunk " + std::string(type) + " of " + std::to_string(length) +
                              " bytes");
            if (!changesPixels(type)) {
                dropped = true;
                at += 12 + size_t(length);
                continue;
            }
        }
        chunks.push_back({data + at, length, type});
        if (type == "IDAT") {
            idat.push_back(chunks.back());
            idatBytes += length;
        }
        at += 12 + size_t(length);
        if (type == "IEND") break;
    }
    const uint8_t* header = chunks.front().start + 8;
    const uint32_t w = pngUint32(header), h = pngUint32(header + 4);
    if (w == 0 || h == 0 || w > uint32_t(maxSide) || h > uint32_t(maxSide)) {
        walk.refusal =
            sideError(int(std::min<uint32_t>(w, INT32_MAX)), int(std::min<uint32_t>(h, INT32_MAX)), maxSide);
        return walk;
    }
    const uint64_t raw = rawImageBytes(w, h, uint64_t(channelsOf(header[9])) * header[8], header[12] != 0);
    // Stored (uncompressed) deflate blocks add 5 bytes in 65535; a quarter more is no encoder's.
    if (raw != 0 && idatBytes > raw + raw / 4 + 4096)
        return refuse(std::to_string(idatBytes) + " bytes of image data for a picture of " +
                      std::to_string(raw) + " bytes");
    if (inflateImageData && raw != 0 && !inflatesWithin(idat, raw + kMaxExtraImageBytes))
        return refuse("image data inflates beyond the picture's " + std::to_string(raw) + " bytes");
    if (dropped) {
        walk.kept.assign(data, data + kSignatureBytes);
        for (const Chunk& c : chunks)
            walk.kept.insert(walk.kept.end(), c.start, c.start + 12 + size_t(c.length));
    }
    return walk;
}

} // namespace eng::image
