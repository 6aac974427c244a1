// PNG through libpng's simplified API: it checks every chunk's CRC, keeps its error jumps inside
// C code, and hands us the size before any pixel memory exists.
#include "engine/image/ImageDecoders.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace eng::image {

Format sniffFormat(const uint8_t* data, size_t size) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0) return Format::Png;
    if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return Format::Jpeg;
    return Format::Unknown;
}

std::string sideError(int width, int height, int maxSide) {
    return "image dimensions " + std::to_string(width) + "x" + std::to_string(height) +
           " out of range (1 to " + std::to_string(maxSide) + " per side)";
}

bool decodePng(const uint8_t* data, size_t size, int maxSide, Decoded& out, std::string& why) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        why = std::string("not a readable PNG image: ") + image.message;
        png_image_free(&image);
        return false;
    }
    const png_uint_32 w = image.width, h = image.height;
    if (w == 0 || h == 0 || w > png_uint_32(maxSide) || h > png_uint_32(maxSide)) {
        why = sideError(int(std::min<png_uint_32>(w, INT32_MAX)), int(std::min<png_uint_32>(h, INT32_MAX)),
                        maxSide);
        png_image_free(&image);
        return false;
    }
    // 8-bit sRGB RGBA, alpha not premultiplied: greyscale, palette and 16-bit all come out so.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        why = std::string("cannot decode PNG image: ") + image.message;
        png_image_free(&image);
        return false;
    }
    // A warning (a bad ancillary chunk, data after the end) still gives a whole picture;
    // errors (a bad CRC on image data, truncation) have already failed above.
    out.width = int(w);
    out.height = int(h);
    return true;
}

} // namespace eng::image
