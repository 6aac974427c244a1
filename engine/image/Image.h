#pragma once
// A decoded picture: RGBA, 8 bits per channel, straight (not premultiplied) alpha, rows top to
// bottom. Decodes PNG (libpng) and JPEG (libjpeg-turbo) from memory or a file, whoever made the
// bytes, and writes PNG (or JPEG) files.
#include "engine/base/Ref.h"
#include "engine/image/Checksums.h"
#include "engine/image/PixelBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Image : public Ref {
public:
    // Longest side accepted; anything larger is refused from its header, before decoding.
    static constexpr int kMaxSide = 8192;
    // Largest encoded picture taken, from memory or a file; larger data is refused unread.
    static constexpr size_t kMaxDataBytes = size_t(256) << 20;

    Image() = default;

    // Each init keeps the previous picture when it fails; getError() says why. A caller with a
    // smaller limit than kMaxSide (icons) gives it here: the decoder itself then refuses any
    // larger picture from the header it really decodes.
    bool initWithImageData(const void* data, size_t size, Checksums checks = Checksums::Verify,
                           int maxSide = kMaxSide);
    bool initWithImageFile(const std::string& path, Checksums checks = Checksums::Verify);
    // From width * height * 4 bytes of straight-alpha RGBA.
    bool initWithRawData(int width, int height, const uint8_t* rgba);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool isEmpty() const { return pixels_.empty(); }
    const PixelBytes& getData() const { return pixels_; }
    // The pixels with colour multiplied by alpha, as textures blend them.
    PixelBytes premultipliedCopy() const;
    // The same without a copy: the pixels move out and the image is left empty.
    PixelBytes takePremultiplied();
    // The pixels as they are, moved out; the image is left empty.
    PixelBytes takeData();

    // PNG for ".png" (alpha kept), JPEG for ".jpg" / ".jpeg" (alpha dropped), by the ending,
    // case-blind. The file is written next to its place and renamed over it, so a failed or
    // interrupted save leaves any earlier file whole. False on failure.
    bool saveToFile(const std::string& path) const;

    const std::string& getError() const { return error_; }

private:
    bool fail(std::string why) const;

    int width_ = 0;
    int height_ = 0;
    PixelBytes pixels_;
    bool opaque_ = false; // decoded from a format without alpha
    mutable std::string error_;
};

} // namespace eng
