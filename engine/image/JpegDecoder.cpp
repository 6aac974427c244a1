// JPEG through libjpeg-turbo's TurboJPEG API: errors come back as return codes, warnings (a
// truncated or corrupt stream) are refused rather than filled in, and progressive files are
// limited in scans so a hostile one cannot spin for minutes.
#include "engine/image/ImageDecoders.h"

#include <turbojpeg.h>

namespace eng::image {

namespace {

struct Handle {
    tjhandle h = tjInitDecompress();
    ~Handle() {
        if (h) tjDestroy(h);
    }
};

std::string reason(tjhandle h) {
    const char* r = tjGetErrorStr2(h);
    return r ? r : "unknown fault";
}

} // namespace

bool decodeJpeg(const uint8_t* data, size_t size, int maxSide, Decoded& out, std::string& why) {
    if (size > 0xffffffffu) {
        why = "JPEG data too large";
        return false;
    }
    Handle decoder;
    if (!decoder.h) {
        why = "cannot start the JPEG decoder";
        return false;
    }
    const auto length = static_cast<unsigned long>(size);
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(decoder.h, data, length, &w, &h, &subsampling, &colourspace) != 0) {
        why = "not a readable JPEG image: " + reason(decoder.h);
        return false;
    }
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        why = sideError(w, h, maxSide);
        return false;
    }
    out.rgba.resize(size_t(w) * size_t(h) * 4); // not filled: a decode that succeeds writes every pixel
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS | TJFLAG_ACCURATEDCT;
    if (tjDecompress2(decoder.h, data, length, out.rgba.data(), w, w * 4, h, TJPF_RGBA, flags) != 0) {
        why = "cannot decode JPEG image: " + reason(decoder.h);
        return false;
    }
    out.width = w;
    out.height = h;
    out.opaque = true;
    return true;
}

} // namespace eng::image
