#include "engine/image/Image.h"

#include "engine/image/ImageDecoders.h"
#include "engine/io/FileUtils.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

enum class FileKind { Unknown, Png, Jpeg };

// Only the path's characters are lowered before comparing, so the endings passed in must be lower
// case. "Photo.PNG" matches ".png", while a path shorter than the ending is turned away before the
// iterator arithmetic could step before its start.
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

// The encoder may call this several times for one picture, so each piece is added at the end. The
// context is the vector that saveToFile passes in.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

// Const so that saveToFile can report too; error_ is mutable for this. It returns false so that a
// caller can record the reason and leave in one statement.
bool Image::fail(std::string why) const {
    error_ = std::move(why);
    return false;
}

bool Image::initWithImageData(const void* data, size_t size, Checksums checks, int maxSide) {
    maxSide = std::clamp(maxSide, 1, kMaxSide);
    if (!data || size == 0) return fail("no image data");
    if (size > kMaxDataBytes) return fail("image data too large");
    const auto* bytes = static_cast<const uint8_t*>(data);
    image::Decoded decoded;
    std::string why;
    bool ok = false;
    // Only the two formats we read get to a decoder at all; anything else is refused unread.
    switch (image::sniffFormat(bytes, size)) {
    case image::Format::Png:
        ok = image::decodePng(bytes, size, maxSide, checks, decoded, why);
        break;
    case image::Format::Jpeg:
        ok = image::decodeJpeg(bytes, size, maxSide, decoded, why);
        break;
    case image::Format::Unknown:
        return fail("neither a PNG nor a JPEG image");
    }
    if (!ok) return fail(std::move(why));
    pixels_ = std::move(decoded.rgba);
    opaque_ = decoded.opaque;
    width_ = decoded.width;
    height_ = decoded.height;
    error_.clear();
    return true;
}

bool Image::initWithImageFile(const std::string& path, Checksums checks) {
    // A directory, a pipe or a device is no picture, and a file bigger than any picture we take
    // is not read into memory first.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail("cannot open " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(path + ": not a regular file");
    if (uint64_t(st.st_size) > kMaxDataBytes) return fail(path + ": image data too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path);
    PixelBytes bytes(size_t(st.st_size)); // not filled first: read() writes every byte it keeps
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (in.gcount() != std::streamsize(bytes.size())) return fail("cannot read " + path);
    if (!initWithImageData(bytes.data(), bytes.size(), checks)) return fail(path + ": " + error_);
    return true;
}

bool Image::initWithRawData(int width, int height, const uint8_t* rgba) {
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return fail(image::sideError(width, height, kMaxSide));
    pixels_.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    opaque_ = false;
    width_ = width;
    height_ = height;
    error_.clear();
    return true;
}

namespace {
// Whole words at a time: sheets are mostly opaque or empty, and those pixels stay as they are
// (empty ones become zero). Others get (c * a + 127) / 255, the rounded product.
void premultiplyInPlace(PixelBytes& rgba) {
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

PixelBytes Image::premultipliedCopy() const {
    PixelBytes out(pixels_);
    premultiplyInPlace(out);
    return out;
}

PixelBytes Image::takePremultiplied() {
    const bool opaque = opaque_;
    PixelBytes out = takeData();
    if (!opaque) premultiplyInPlace(out); // alpha 255 everywhere: nothing would change
    return out;
}

PixelBytes Image::takeData() {
    PixelBytes out = std::move(pixels_);
    pixels_.clear();
    opaque_ = false;
    width_ = height_ = 0;
    return out;
}

bool Image::saveToFile(const std::string& path) const {
    if (pixels_.empty()) return fail("no picture to save");
    const FileKind kind = kindFromEnding(path);
    // The whole picture is encoded in memory before the disk is touched, so an encoder failure
    // cannot disturb an existing file.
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
    // The same atomic replacement (and temporary-file name) as every other file we write.
    if (!FileUtils::getInstance().writeDataToFile(std::vector<char>(encoded.begin(), encoded.end()), path))
        return fail("cannot write " + path + " (the log says why)");
    error_.clear();
    return true;
}

} // namespace eng
