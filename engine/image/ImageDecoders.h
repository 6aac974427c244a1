#pragma once
// The decoders behind Image: libpng and libjpeg-turbo, both made for bytes from anywhere. Each
// reads the header first and refuses a side above maxSide before any pixel memory is taken.
#include "engine/image/Checksums.h"
#include "engine/image/PixelBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng::image {

enum class Format { Unknown, Png, Jpeg };

// From the first bytes only: the PNG signature or the JPEG start-of-image marker.
Format sniffFormat(const uint8_t* data, size_t size);

struct Decoded {
    int width = 0;
    int height = 0;
    PixelBytes rgba;     // straight alpha, rows top to bottom
    bool opaque = false; // every alpha is 255 (a JPEG)
};

// False with the reason in `why`; `out` is then unspecified.
bool decodePng(const uint8_t* data, size_t size, int maxSide, Checksums checks, Decoded& out,
               std::string& why);
bool decodeJpeg(const uint8_t* data, size_t size, int maxSide, Decoded& out, std::string& why);

std::string sideError(int width, int height, int maxSide);

} // namespace eng::image
