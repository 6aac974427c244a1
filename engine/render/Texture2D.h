#pragma once
// A texture as the engine sees it: premultiplied RGBA pixels kept on the CPU (the software
// renderer samples them directly; GPU backends upload them once, keyed by id()).
#include "engine/base/Ref.h"
#include "engine/image/PixelBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Texture2D : public Ref {
public:
    static Texture2D* createWithPixels(int width, int height, PixelBytes premultipliedRgba);
    // A copy, for pixels made elsewhere (text, tests).
    static Texture2D* createWithPixels(int width, int height, const std::vector<uint8_t>& premultipliedRgba);
    bool init(int width, int height, PixelBytes premultipliedRgba);

    int width() const { return width_; }
    int height() const { return height_; }
    const PixelBytes& pixels() const { return pixels_; }
    // Unique per texture and per pixel update, so backends know when to re-upload.
    uint64_t id() const { return id_; }
    const std::string& path() const { return path_; }
    // Pixels per design unit: 2 for a picture made for screens of twice the design's density, so
    // that it is drawn at the same size in design units as its 1x twin.
    float scale() const { return scale_; }
    void setScale(float s) { scale_ = s > 0 ? s : 1; }
    void setPath(std::string p) { path_ = std::move(p); }

private:
    int width_ = 0, height_ = 0;
    PixelBytes pixels_;
    uint64_t id_ = 0;
    std::string path_;
    float scale_ = 1;
};

} // namespace eng
