// The shipped sheets' fast way (one inflate into the picture, filters undone in place) against
// libpng's checked way, on hand-made RGBA files: the same pixels for every row filter, and damage
// refused either way.
#include "engine/image/Image.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr eng::Checksums kSkip = eng::Checksums::SkipForShippedContent;

void put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& body) {
    put32(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// An 8-bit RGBA PNG of `declaredHeight` rows whose image data is `rows` (filter bytes included),
// split over IDAT chunks of `split` bytes.
Bytes rgbaPng(uint32_t w, uint32_t declaredHeight, const Bytes& rows, size_t split = 100) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(ihdr, w);
    put32(ihdr, declaredHeight);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    uLongf size = compressBound(uLong(rows.size()));
    Bytes z(size);
    EXPECT_EQ(compress2(z.data(), &size, rows.data(), uLong(rows.size()), 3), Z_OK);
    z.resize(size);
    for (size_t at = 0; at < z.size(); at += split)
        chunk(png, "IDAT", Bytes(z.begin() + long(at), z.begin() + long(std::min(z.size(), at + split))));
    chunk(png, "IEND", {});
    return png;
}

// Colours that every filter changes: gradients, noise and fully transparent runs.
Bytes picture(int w, int h) {
    Bytes px;
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            const bool empty = (x / 5 + y / 3) % 4 == 0;
            px.insert(px.end(), {uint8_t(x * 9 + y), uint8_t(y * 17), uint8_t(noise >> 24),
                                 uint8_t(empty ? 0 : 40 + (x * y) % 216)});
        }
    return px;
}

Bytes stbPng(const Bytes& px, int w, int h, int filter) {
    Bytes out;
    stbi_write_force_png_filter = filter;
    stbi_write_png_to_func(
        [](void* c, void* d, int n) {
            auto* o = static_cast<Bytes*>(c);
            o->insert(o->end(), static_cast<uint8_t*>(d), static_cast<uint8_t*>(d) + n);
        },
        &out, w, h, 4, px.data(), w * 4);
    stbi_write_force_png_filter = -1;
    return out;
}

TEST(ShippedPng, EveryRowFilterGivesLibpngsPixels) {
    const int w = 37, h = 23;
    const Bytes px = picture(w, h);
    // Filters 0 to 4 each alone, then stb's own choice per row (a mix of them).
    for (int filter : {0, 1, 2, 3, 4, -1}) {
        SCOPED_TRACE(filter);
        const Bytes png = stbPng(px, w, h, filter);
        eng::Image checked, fast;
        ASSERT_TRUE(checked.initWithImageData(png.data(), png.size())) << checked.getError();
        ASSERT_TRUE(fast.initWithImageData(png.data(), png.size(), kSkip)) << fast.getError();
        ASSERT_EQ(fast.getWidth(), w);
        ASSERT_EQ(fast.getHeight(), h);
        EXPECT_TRUE(fast.getData() == checked.getData());
        EXPECT_TRUE(fast.getData() == eng::PixelBytes(px.begin(), px.end()));
    }
}

TEST(ShippedPng, DamagedImageDataIsRefusedAndKeepsThePreviousPicture) {
    const uint32_t w = 8, h = 6;
    Bytes rows;
    for (uint32_t y = 0; y < h; ++y) {
        rows.push_back(0);
        for (uint32_t x = 0; x < w * 4; ++x)
            rows.push_back(uint8_t(x * 7 + y));
    }
    Bytes badFilter = rows;
    badFilter[(w * 4 + 1) * 3] = 5;
    const Bytes good = rgbaPng(w, h, rows);
    Bytes cut(good.begin(), good.begin() + long(good.size() / 2));
    struct Case {
        const char* what;
        Bytes png;
    };
    const std::vector<Case> cases = {
        {"a row fewer than the header says", rgbaPng(w, h + 1, rows)},
        {"a filter type that does not exist", rgbaPng(w, h, badFilter)},
        {"the file cut inside its image data", cut},
        {"a zero width", rgbaPng(0, h, rows)},
    };
    const uint8_t before[4] = {1, 2, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (eng::Checksums checks : {eng::Checksums::Verify, kSkip}) {
            eng::Image img;
            ASSERT_TRUE(img.initWithRawData(1, 1, before));
            EXPECT_FALSE(img.initWithImageData(c.png.data(), c.png.size(), checks));
            EXPECT_FALSE(img.getError().empty());
            EXPECT_TRUE(img.getData() == eng::PixelBytes(before, before + 4));
        }
    }
    // The same rows, whole, split over many chunks or in one, or with a row more than the header
    // says (dropped): read either way.
    for (const Bytes& png :
         {rgbaPng(w, h, rows, 7), rgbaPng(w, h, rows, size_t(1) << 20), rgbaPng(w, h - 1, rows)}) {
        eng::Image checked, fast;
        ASSERT_TRUE(checked.initWithImageData(png.data(), png.size())) << checked.getError();
        ASSERT_TRUE(fast.initWithImageData(png.data(), png.size(), kSkip)) << fast.getError();
        EXPECT_TRUE(fast.getData() == checked.getData());
    }
}

} // namespace
