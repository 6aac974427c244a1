#pragma once
// RGBA images read from files (stb_image) and written to them (PNG: libpng, JPEG: stb_image_write).
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4, rows top to bottom

    uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool readPng(const std::string& path, RgbaImage& out, std::string& error);
bool writePng(const std::string& path, const RgbaImage& image, std::string& error);
// JPEG has no alpha: the image is laid over white first.
bool writeJpeg(const std::string& path, const RgbaImage& image, int quality, std::string& error);

} // namespace art
