#include "extras/PromotedAppsIcons.h"

#include "engine/io/FileUtils.h"

#include <cstdint>

namespace promotion {

namespace {

// Where a cached icon's size must be found: the files are PNGs we wrote, IHDR first.
constexpr size_t kMaxCachedHeaderBytes = 64 * 1024;

// The caller must have checked that at + bytes lies within b. The uint8_t cast stops a byte above
// 0x7F from being sign-extended over the higher bits.
uint32_t bigEndian(std::string_view b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | uint8_t(b[at + size_t(i)]);
    return v;
}

// Width and height from a PNG's IHDR, which must come first.
bool pngSize(std::string_view b, uint32_t& w, uint32_t& h) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // 24 bytes reach the end of the height field. The size test must come first, because
    // substr(12, 4) throws on a body shorter than 12 bytes.
    if (b.size() < 24 || b.substr(0, 8) != kSignature || b.substr(12, 4) != "IHDR") return false;
    w = bigEndian(b, 16, 4);
    h = bigEndian(b, 20, 4);
    return true;
}

// Width and height from a JPEG's first start-of-frame marker, the one libjpeg decodes, walking
// the markers before it as the standard lays them out: any number of 0xFF fill bytes before a
// marker; SOI, EOI, RST0-7 and TEM stand alone; every other marker starts a segment whose length
// counts itself. Anything else, or a segment running past the end, is no JPEG we take.
bool jpegSize(std::string_view b, uint32_t& w, uint32_t& h) {
    if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return false;
    size_t at = 2;
    for (;;) {
        if (at >= b.size() || uint8_t(b[at]) != 0xFF) return false;
        while (at < b.size() && uint8_t(b[at]) == 0xFF) // the marker's own 0xFF and any fill bytes
            ++at;
        if (at >= b.size()) return false;
        const uint8_t marker = uint8_t(b[at++]);
        if (marker == 0x00) return false; // a stuffed zero belongs inside entropy-coded data
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9 || marker == 0xDA) return false; // the end, or image data, before any frame
        if (at + 2 > b.size()) return false;
        const uint32_t length = bigEndian(b, at, 2);
        if (length < 2 || at + length > b.size()) return false;
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (length < 8) return false;
            h = bigEndian(b, at + 3, 2);
            w = bigEndian(b, at + 5, 2);
            return true;
        }
        at += length;
    }
}

std::string headerRefusal(std::string_view body) {
    uint32_t w = 0, h = 0;
    if (!pngSize(body, w, h) && !jpegSize(body, w, h)) return "icon is neither a PNG nor a JPEG image";
    if (w == 0 || h == 0 || w > uint32_t(kMaxIconSide) || h > uint32_t(kMaxIconSide))
        return "icon of " + std::to_string(w) + "x" + std::to_string(h) + " pixels (1 to " +
               std::to_string(kMaxIconSide) + " a side)";
    return "";
}

} // namespace

std::string iconRefusal(std::string_view body) {
    if (body.size() > kMaxIconBytes)
        return "icon of " + std::to_string(body.size()) + " bytes (at most " + std::to_string(kMaxIconBytes) +
               ")";
    return headerRefusal(body);
}

std::string cachedIconRefusal(const std::string& path) {
    // Only the header is read: our own PNG of an accepted icon may be larger than its download.
    std::string start;
    if (!eng::FileUtils::readRegularFileStart(path, kMaxCachedHeaderBytes, start, false))
        return "not a regular file";
    return headerRefusal(start);
}

} // namespace promotion
