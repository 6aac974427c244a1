// A downloaded icon: the icon checks, then the decoder without the icon's own limit. Anything the
// checks accept must decode within that limit (a differential check: a header check and a
// decoder that read different frames let an 8192-pixel JPEG through as a 16-pixel one), and the
// decode the download really does, with the limit, must give the same picture.
#include "engine/image/Image.h"
#include "extras/PromotedAppsIcons.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!promotion::iconRefusal(std::string_view(reinterpret_cast<const char*>(data), size)).empty())
        return 0;
    eng::Image image;
    if (!image.initWithImageData(data, size)) return 0;
    if (image.getWidth() > promotion::kMaxIconSide || image.getHeight() > promotion::kMaxIconSide)
        __builtin_trap();
    eng::Image icon;
    if (!icon.initWithImageData(data, size, eng::Checksums::Verify, promotion::kMaxIconSide) ||
        icon.getData() != image.getData())
        __builtin_trap();
    return 0;
}
