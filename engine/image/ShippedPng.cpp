#include "engine/image/ShippedPng.h"

#if defined(MT_HAVE_LIBDEFLATE)
#include "engine/image/PngChunks.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif
#endif

namespace eng::image {

#if !defined(MT_HAVE_LIBDEFLATE)

ShippedPng decodeShippedPng(const uint8_t*, size_t, int, PixelBytes&, int&, int&, std::string&) {
    return ShippedPng::NotThisKind;
}

#else

namespace {

bool isType(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

constexpr size_t kPixelBytes = 4;

// PNG's five row filters (type 0 needs nothing), for 4 bytes a pixel; `prior` is the row above,
// already undone, or null for the first row.
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t length) {
    switch (type) {
    case 1:
        for (size_t i = kPixelBytes; i < length; ++i)
            row[i] = uint8_t(row[i] + row[i - kPixelBytes]);
        return true;
    case 2:
        if (prior)
            for (size_t i = 0; i < length; ++i)
                row[i] = uint8_t(row[i] + prior[i]);
        return true;
    case 3:
        for (size_t i = 0; i < length; ++i) {
            const unsigned left = i >= kPixelBytes ? row[i - kPixelBytes] : 0, up = prior ? prior[i] : 0;
            row[i] = uint8_t(row[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        for (size_t i = 0; i < length; ++i) {
            const int a = i >= kPixelBytes ? row[i - kPixelBytes] : 0, b = prior ? prior[i] : 0,
                      c = prior && i >= kPixelBytes ? prior[i - kPixelBytes] : 0;
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            row[i] = uint8_t(row[i] + predictor);
        }
        return true;
    default:
        return type == 0;
    }
}

// Memory pages of a big picture that hold only transparent black (the gaps between a sheet's
// pieces): handed back to the system once written, they read as zeros again and take no memory.
class EmptyPages {
public:
    EmptyPages(uint8_t* begin, size_t size) : begin_(begin), end_(begin + size) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
        if (size >= kMinBytes) next_ = pageAbove(begin);
#endif
        if (!next_) next_ = end_;
    }
    // Looks at every whole page below `written` not looked at yet.
    void findUpTo(const uint8_t* written) {
        for (; next_ + kPage <= written && next_ + kPage <= end_; next_ += kPage)
            if (allZero(next_)) {
                if (!runs_.empty() && runs_.back().second == next_)
                    runs_.back().second = next_ + kPage;
                else
                    runs_.emplace_back(next_, next_ + kPage);
            }
    }
    void release() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
        for (const auto& [from, to] : runs_)
            madvise(from, size_t(to - from), MADV_DONTNEED);
#endif
        runs_.clear();
    }

private:
    static constexpr size_t kPage = 4096, kMinBytes = size_t(1) << 20;
    static uint8_t* pageAbove(uint8_t* p) {
        return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + kPage - 1) &
                                          ~uintptr_t(kPage - 1));
    }
    static bool allZero(const uint8_t* page) {
        uint64_t any = 0;
        for (size_t i = 0; i < kPage; i += 8) {
            uint64_t word;
            std::memcpy(&word, page + i, 8);
            any |= word;
        }
        return any == 0;
    }
    uint8_t* begin_;
    uint8_t* end_;
    uint8_t* next_ = nullptr;
    std::vector<std::pair<uint8_t*, uint8_t*>> runs_;
};

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
};

} // namespace

ShippedPng decodeShippedPng(const uint8_t* data, size_t size, int maxSide, PixelBytes& rgba, int& width,
                            int& height, std::string& why) {
    // The signature, then IHDR first, as the format requires (the caller has sniffed the signature).
    constexpr size_t kSignature = 8;
    if (size < kSignature + 25 || !isType(data + kSignature + 4, "IHDR") ||
        pngUint32(data + kSignature) != 13)
        return ShippedPng::NotThisKind;
    const uint8_t* ihdr = data + kSignature + 8;
    const uint32_t w = pngUint32(ihdr), h = pngUint32(ihdr + 4);
    const bool plain = ihdr[8] == 8 && ihdr[9] == 6 && ihdr[10] == 0 && ihdr[11] == 0 && ihdr[12] == 0;
    if (!plain || w == 0 || h == 0 || w > uint32_t(maxSide) || h > uint32_t(maxSide))
        return ShippedPng::NotThisKind;

    // The image data, and whether the file has anything that libpng would treat otherwise.
    std::vector<std::pair<const uint8_t*, size_t>> idat;
    size_t compressed = 0;
    bool ended = false;
    for (size_t at = kSignature + 25; !ended;) {
        if (size - at < 12) {
            why = "file truncated";
            return ShippedPng::Failed;
        }
        const uint32_t length = pngUint32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) {
            why = "file truncated";
            return ShippedPng::Failed;
        }
        if (isType(type, "IDAT")) {
            if (!idat.empty() && idat.back().first + idat.back().second + 12 != data + at + 8)
                return ShippedPng::NotThisKind; // split image data: libpng says what is wrong
            idat.emplace_back(data + at + 8, length);
            compressed += length;
        } else if (isType(type, "IEND")) {
            ended = true;
        } else if (isType(type, "gAMA") || isType(type, "cHRM") || isType(type, "iCCP") ||
                   isType(type, "sRGB") || (!(type[0] & 0x20) && !isType(type, "PLTE"))) {
            return ShippedPng::NotThisKind; // a colour space, or a critical chunk we do not know
        }
        at += 12 + size_t(length);
    }
    if (idat.empty()) return ShippedPng::NotThisKind;

    // The zlib stream in one piece (it is split over chunks of a few kilobytes).
    PixelBytes joined;
    const uint8_t* stream = idat.front().first;
    if (idat.size() > 1) {
        joined.resize(compressed);
        size_t k = 0;
        for (const auto& [bytes, length] : idat) {
            std::memcpy(joined.data() + k, bytes, length);
            k += length;
        }
        stream = joined.data();
    }

    // Each row is a filter byte and w * 4 bytes; inflated into the picture's own memory, then moved
    // up over the filter bytes.
    const size_t stride = size_t(w) * kPixelBytes, raw = (stride + 1) * size_t(h);
    rgba.resize(raw); // not filled: the inflate writes every byte or fails
    Decompressor inflater;
    if (!inflater.d) {
        why = "cannot start the inflater";
        return ShippedPng::Failed;
    }
    size_t inflated = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(inflater.d, stream, compressed, rgba.data(), raw, &inflated);
    // More data than rows: libpng drops a little (some encoders pad) and refuses much; it says.
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return ShippedPng::NotThisKind;
    if (result != LIBDEFLATE_SUCCESS || inflated != raw) {
        why = result == LIBDEFLATE_SUCCESS ? "image data ends before the picture's last row"
                                           : "broken image data stream";
        return ShippedPng::Failed;
    }
    uint8_t* out = rgba.data();
    EmptyPages empty(out, raw);
    for (size_t y = 0; y < h; ++y) {
        // Row y's filter byte is at y * (stride + 1); its pixels move up to y * stride, below
        // everything not yet read.
        const uint8_t filter = out[y * (stride + 1)];
        uint8_t* row = out + y * stride;
        std::memmove(row, out + y * (stride + 1) + 1, stride);
        if (!unfilter(filter, row, y ? row - stride : nullptr, stride)) {
            why = "bad adaptive filter value";
            return ShippedPng::Failed;
        }
        empty.findUpTo(row + stride); // while the row is still in the cache
    }
    empty.release();
    rgba.resize(size_t(w) * size_t(h) * kPixelBytes);
    width = int(w);
    height = int(h);
    return ShippedPng::Decoded;
}

#endif

} // namespace eng::image
