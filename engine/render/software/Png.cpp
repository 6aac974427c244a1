// Screenshots through stb_image_write, compiled here with internal linkage so it cannot clash
// with another copy of the library elsewhere in the program.
#include "engine/render/software/SoftwareRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {

bool SoftwareRenderer::savePNG(const std::string& path, std::string* error) const {
    if (width_ <= 0 || height_ <= 0) {
        if (error) *error = "nothing to save: the framebuffer is empty";
        return false;
    }
    // PNG stores straight alpha; the framebuffer is premultiplied.
    std::vector<uint8_t> straight(size_t(width_) * size_t(height_) * 4);
    const uint8_t* src = framebuffer();
    for (size_t i = 0; i < straight.size(); i += 4) {
        uint32_t a = src[i + 3];
        for (int c = 0; c < 3; ++c)
            straight[i + c] = a == 255 || a == 0
                                  ? src[i + c]
                                  : uint8_t(std::min<uint32_t>(255, (src[i + c] * 255u + a / 2) / a));
        straight[i + 3] = uint8_t(a);
    }
    errno = 0;
    if (!stbi_write_png(path.c_str(), width_, height_, 4, straight.data(), width_ * 4)) {
        if (error) *error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

} // namespace eng
