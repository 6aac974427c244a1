#include "ImageFiles.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace art {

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
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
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
