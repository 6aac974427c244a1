#pragma once
// A PNG's chunk list, walked before libpng sees the bytes. libpng allocates (and zeroes) what a
// chunk claims before finding that the data is not there, and after the last row it inflates all
// the image data that is left just to count it, so a tiny file can cost gigabytes or seconds.
// The walk refuses what no honest encoder writes and drops the chunks a picture does not need.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng::image {

// A chunk's length or a header field: four bytes, most significant first.
inline uint32_t pngUint32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Largest ancillary chunk taken; an ICC profile or metadata of a real picture is far smaller.
inline constexpr uint32_t kMaxAncillaryChunkBytes = 1u << 20;
// Inflated image data beyond the picture's rows that is still taken (some encoders pad).
inline constexpr uint64_t kMaxExtraImageBytes = 64u << 10;

struct PngWalk {
    std::string refusal;       // empty when the bytes may be decoded
    std::vector<uint8_t> kept; // when chunks were dropped: the bytes to decode instead; else empty
};

// Refuses: a chunk longer than the bytes left, an ancillary chunk over kMaxAncillaryChunkBytes,
// a side of 0 or over maxSide, image data whose compressed size is far beyond the picture's raw
// size, and (when inflateImageData) image data that inflates to more than the rows hold plus
// kMaxExtraImageBytes. Drops text, palette suggestions and unknown ancillary chunks, which we
// never use. Damage it cannot judge (a bad checksum, a broken stream) is left to libpng.
PngWalk walkPngChunks(const uint8_t* data, size_t size, int maxSide, bool inflateImageData);

} // namespace eng::image
