#include "ImageFiles.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <png.h>

#include <cstdio>

namespace art {

namespace {
// Kept apart from any C++ object: libpng leaves through longjmp on an error.
bool writeRows(std::FILE* file, const RgbaImage& image, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Unfiltering is most of what decoding costs at start-up (Paeth above all), and the art's flat
    // colours and empty space compress as well without it. zlib's fast levels (1 to 3: greedy
    // matching) give long matches that inflate quickly; level 3 is the smallest of them, smaller
    // than what the adaptive filters with stb's deflate gave.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool readPng(const std::string& path, RgbaImage& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = path + ": cannot be read as PNG (" + stbi_failure_reason() + ")";
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

bool writePng(const std::string& path, const RgbaImage& image, std::string& error) {
    std::vector<png_bytep> rows(size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(image.at(0, y));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && writeRows(file, image, rows.data());
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

bool writeJpeg(const std::string& path, const RgbaImage& image, int quality, std::string& error) {
    std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * image.height * 3);
    for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
        const uint8_t* p = &image.pixels[i * 4];
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = static_cast<uint8_t>((p[c] * p[3] + 255 * (255 - p[3])) / 255);
    }
    if (!stbi_write_jpg(path.c_str(), image.width, image.height, 3, rgb.data(), quality)) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace art
