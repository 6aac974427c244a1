// PNG through libpng's simplified API: it checks every chunk's CRC, keeps its error jumps inside
// C code, and hands us the size before any pixel memory exists. The app's own sheets (8-bit RGBA,
// as the content build writes them) may be read without their checksums (Checksums.h), inflated in
// one go (ShippedPng.h) or through libpng's row API, straight into the picture; any other kind of
// file takes the checked way.
#include "engine/image/ImageDecoders.h"
#include "engine/image/PngChunks.h"
#include "engine/image/ShippedPng.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace eng::image {

namespace {
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (n > r->size - r->at) png_error(png, "file truncated");
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
}

struct Failure {
    char message[160] = {};
};

void onError(png_structp png, png_const_charp message) {
    std::snprintf(static_cast<Failure*>(png_get_error_ptr(png))->message, sizeof(Failure::message), "%s",
                  message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

enum class Unchecked { Decoded, NotThisKind, Failed };

// 8-bit RGBA, not interlaced, no colour space of its own: the rows are the picture as the simplified
// API would give it. libpng leaves through longjmp on an error, so nothing here needs destroying;
// the vectors belong to the caller.
Unchecked decodeUnchecked(const uint8_t* data, size_t size, int maxSide, PixelBytes& pixels,
                          std::vector<png_bytep>& rows, png_uint_32& w, png_uint_32& h, Failure& failure) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
    if (!png) return Unchecked::NotThisKind;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Unchecked::NotThisKind;
    }
    MemoryReader reader{data, size, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Unchecked::Failed;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    const bool plain =
        png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA &&
        png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
        !png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_cHRM | PNG_INFO_iCCP | PNG_INFO_sRGB);
    if (!plain || w == 0 || h == 0 || w > png_uint_32(maxSide) || h > png_uint_32(maxSide)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Unchecked::NotThisKind;
    }
    pixels.resize(size_t(w) * size_t(h) * 4); // not filled: libpng writes every row
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = pixels.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return Unchecked::Decoded;
}
} // namespace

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

bool decodePng(const uint8_t* data, size_t size, int maxSide, Checksums checks, Decoded& out,
               std::string& why) {
    // Our own content was written by our build and is signed: its image data is not inflated
    // twice (once to measure it, once to decode).
    PngWalk walk = walkPngChunks(data, size, maxSide, checks == Checksums::Verify);
    if (!walk.refusal.empty()) {
        why = std::move(walk.refusal);
        return false;
    }
    if (!walk.kept.empty()) {
        data = walk.kept.data();
        size = walk.kept.size();
    }
    if (checks == Checksums::SkipForShippedContent) {
        switch (decodeShippedPng(data, size, maxSide, out.rgba, out.width, out.height, why)) {
        case ShippedPng::Decoded:
            return true;
        case ShippedPng::Failed:
            why = "cannot decode PNG image: " + why;
            return false;
        case ShippedPng::NotThisKind:
            break;
        }
        std::vector<png_bytep> rows;
        png_uint_32 w = 0, h = 0;
        Failure failure;
        switch (decodeUnchecked(data, size, maxSide, out.rgba, rows, w, h, failure)) {
        case Unchecked::Decoded:
            out.width = int(w);
            out.height = int(h);
            return true;
        case Unchecked::Failed:
            why = std::string("cannot decode PNG image: ") + failure.message;
            return false;
        case Unchecked::NotThisKind:
            break;
        }
    }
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
