#include "engine/image/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

enum class FileKind { Unknown, Png, Jpeg };

FileKind kindFromEnding(const std::string& path) {
    auto endsWith = [&](const char* ending) {
        const size_t n = std::strlen(ending);
        if (path.size() < n) return false;
        return std::equal(path.end() - static_cast<std::ptrdiff_t>(n), path.end(), ending,
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (endsWith(".png")) return FileKind::Png;
    if (endsWith(".jpg") || endsWith(".jpeg")) return FileKind::Jpeg;
    return FileKind::Unknown;
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes a sibling temporary file, flushes it to disk and renames it over the target, so the
// target is always either the old file or the complete new one.
bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        why = "cannot create a file next to " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!ok) why = "cannot write " + temp + ": " + std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = "cannot write " + temp + ": " + std::strerror(errno);
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = "cannot replace " + path + ": " + std::strerror(errno);
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

std::string stbReason() {
    const char* r = stbi_failure_reason();
    return r ? r : "unknown fault";
}

} // namespace

bool Image::fail(std::string why) const {
    error_ = std::move(why);
    return false;
}

bool Image::initWithImageData(const void* data, size_t size) {
    if (!data || size == 0) return fail("no image data");
    if (size > static_cast<size_t>(INT32_MAX)) return fail("image data too large");
    const auto* bytes = static_cast<const stbi_uc*>(data);
    const int length = static_cast<int>(size);

    // Read the header alone first: a picture claiming a huge size must not get its memory.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels))
        return fail("not a readable PNG or JPEG image: " + stbReason());
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return fail("image dimensions " + std::to_string(w) + "x" + std::to_string(h) +
                    " out of range (1 to " + std::to_string(kMaxSide) + " per side)");

    int dw = 0, dh = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes, length, &dw, &dh, &channels, 4);
    if (!decoded) return fail("cannot decode image: " + stbReason());
    if (dw != w || dh != h) {
        stbi_image_free(decoded);
        return fail("image header and content disagree");
    }
    pixels_.assign(decoded, decoded + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(decoded);
    width_ = w;
    height_ = h;
    error_.clear();
    return true;
}

bool Image::initWithImageFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) return fail("cannot read " + path);
    if (!initWithImageData(bytes.data(), bytes.size())) return fail(path + ": " + error_);
    return true;
}

bool Image::initWithRawData(int width, int height, const uint8_t* rgba) {
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return fail("image dimensions " + std::to_string(width) + "x" + std::to_string(height) +
                    " out of range");
    pixels_.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    width_ = width;
    height_ = height;
    error_.clear();
    return true;
}

namespace {
// Whole words at a time: sheets are mostly opaque or empty, and those pixels stay as they are
// (empty ones become zero). Others get (c * a + 127) / 255, the rounded product.
void premultiplyInPlace(std::vector<uint8_t>& rgba) {
    const size_t n = rgba.size() / 4;
    uint8_t* p = rgba.data();
    for (size_t i = 0; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        if (a == 0) {
            std::memset(p, 0, 4);
            continue;
        }
        for (int c = 0; c < 3; c++) {
            const unsigned x = p[c] * a + 128;
            p[c] = static_cast<uint8_t>((x + (x >> 8)) >> 8);
        }
    }
}
} // namespace

std::vector<uint8_t> Image::premultipliedCopy() const {
    std::vector<uint8_t> out(pixels_);
    premultiplyInPlace(out);
    return out;
}

std::vector<uint8_t> Image::takePremultiplied() {
    std::vector<uint8_t> out = takeData();
    premultiplyInPlace(out);
    return out;
}

std::vector<uint8_t> Image::takeData() {
    std::vector<uint8_t> out = std::move(pixels_);
    pixels_.clear();
    width_ = height_ = 0;
    return out;
}

bool Image::saveToFile(const std::string& path) const {
    if (pixels_.empty()) return fail("no picture to save");
    const FileKind kind = kindFromEnding(path);
    std::vector<uint8_t> encoded;
    int ok = 0;
    if (kind == FileKind::Png) {
        ok = stbi_write_png_to_func(appendBytes, &encoded, width_, height_, 4, pixels_.data(), width_ * 4);
    } else if (kind == FileKind::Jpeg) {
        ok = stbi_write_jpg_to_func(appendBytes, &encoded, width_, height_, 4, pixels_.data(), 90);
    } else {
        return fail("unknown image file ending: " + path + " (use .png, .jpg or .jpeg)");
    }
    if (!ok || encoded.empty()) return fail("cannot encode " + path);
    std::string why;
    if (!replaceFile(path, encoded, why)) return fail(why);
    error_.clear();
    return true;
}

} // namespace eng
