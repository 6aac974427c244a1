// The image decoder, as a downloaded icon reaches it.
#include "engine/image/Image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Image image;
    if (image.initWithImageData(data, size) &&
        image.getData().size() != size_t(image.getWidth()) * size_t(image.getHeight()) * 4)
        __builtin_trap();
    return 0;
}
