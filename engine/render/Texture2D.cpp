#include "engine/render/Texture2D.h"

#include <atomic>

namespace eng {

namespace {
// Starts at 1, so that 0 can stand for no texture.
std::atomic<uint64_t> g_nextTextureId{1};
}

Texture2D* Texture2D::createWithPixels(int width, int height, PixelBytes premultipliedRgba) {
    return createAndInit<Texture2D>(width, height, std::move(premultipliedRgba));
}

Texture2D* Texture2D::createWithPixels(int width, int height, const std::vector<uint8_t>& premultipliedRgba) {
    return createWithPixels(width, height, PixelBytes(premultipliedRgba.begin(), premultipliedRgba.end()));
}

bool Texture2D::init(int width, int height, PixelBytes premultipliedRgba) {
    if (width <= 0 || height <= 0 || premultipliedRgba.size() != size_t(width) * size_t(height) * 4)
        return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(premultipliedRgba);
    id_ = g_nextTextureId.fetch_add(1);
    return true;
}

} // namespace eng
