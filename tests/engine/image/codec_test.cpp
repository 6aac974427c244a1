// Decoding and writing pictures with real PNG and JPEG files.
#include "engine/image/Image.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using eng::Image;

namespace {

class ImageTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<uint8_t> readFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testsupport::TempDir tmp_{"mt-image"}; // removed after the test
    fs::path dir_{tmp_.path()};
};

// 3 x 2 pixels with opaque, half, nearly and fully transparent alpha and distinct colours.
const eng::PixelBytes kPixels = {
    255, 0,  0,  255, /**/ 0,   255, 0,  128, /**/ 0, 0, 255, 0,
    10,  20, 30, 1,   /**/ 200, 100, 50, 254, /**/ 7, 8, 9,   77,
};

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void putBE(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk(type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    putBE(png, uint32_t(data.size()));
    png.insert(png.end(), chunk.begin(), chunk.end());
    putBE(png, crc32(chunk.data(), chunk.size()) ^ 0xFFFFFFFFu);
}

// A PNG signature, a well-formed IHDR chunk claiming the given size and an image-data chunk of
// junk: well-formed up to the point where pixels would be decoded.
std::vector<uint8_t> pngHeaderClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBE(header, width);
    putBE(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", {1, 2, 3, 4});
    putChunk(png, "IEND", {});
    return png;
}

TEST_F(ImageTest, PngRoundTripKeepsStraightAlphaExactly) {
    Image img;
    ASSERT_TRUE(img.initWithRawData(3, 2, kPixels.data()));
    ASSERT_TRUE(img.saveToFile(path("icon.PNG"))) << img.getError();
    const auto bytes = readFile(path("icon.PNG"));
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P') << "a PNG file is chosen by the ending";

    Image back;
    ASSERT_TRUE(back.initWithImageFile(path("icon.PNG"))) << back.getError();
    EXPECT_EQ(back.getWidth(), 3);
    EXPECT_EQ(back.getHeight(), 2);
    EXPECT_EQ(back.getData(), kPixels);

    Image fromMemory;
    ASSERT_TRUE(fromMemory.initWithImageData(bytes.data(), bytes.size()));
    EXPECT_EQ(fromMemory.getData(), kPixels);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"icon.PNG"}) << "no temporary file left behind";
}

TEST_F(ImageTest, JpegDecodes) {
    std::vector<uint8_t> orange;
    for (int i = 0; i < 16 * 8; i++)
        orange.insert(orange.end(), {240, 140, 20, 255});
    Image img;
    ASSERT_TRUE(img.initWithRawData(16, 8, orange.data()));
    ASSERT_TRUE(img.saveToFile(path("photo.jpeg"))) << img.getError();
    const auto bytes = readFile(path("photo.jpeg"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8) << "JPEG start-of-image marker";

    Image back;
    ASSERT_TRUE(back.initWithImageFile(path("photo.jpeg"))) << back.getError();
    ASSERT_EQ(back.getWidth(), 16);
    ASSERT_EQ(back.getHeight(), 8);
    const auto& px = back.getData();
    for (size_t i = 0; i < px.size(); i += 4) {
        EXPECT_NEAR(px[i], 240, 6);
        EXPECT_NEAR(px[i + 1], 140, 6);
        EXPECT_NEAR(px[i + 2], 20, 6);
        EXPECT_EQ(px[i + 3], 255);
    }
}

TEST_F(ImageTest, LargestAllowedSideRoundTrips) {
    std::vector<uint8_t> row(static_cast<size_t>(Image::kMaxSide) * 4, 90);
    Image img;
    ASSERT_TRUE(img.initWithRawData(Image::kMaxSide, 1, row.data()));
    ASSERT_TRUE(img.saveToFile(path("wide.png")));
    Image back;
    ASSERT_TRUE(back.initWithImageFile(path("wide.png"))) << back.getError();
    EXPECT_EQ(back.getWidth(), Image::kMaxSide);
}

TEST_F(ImageTest, AbsurdOrBrokenDataIsRefused) {
    Image good;
    ASSERT_TRUE(good.initWithRawData(3, 2, kPixels.data()));
    ASSERT_TRUE(good.saveToFile(path("good.png")));
    const auto valid = readFile(path("good.png"));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* errorContains;
    };
    const Case cases[] = {
        // The image data is junk: decoding would fail differently, so the message proves the
        // refusal came from the header check.
        {"one side too long", pngHeaderClaiming(8193, 1), "out of range"},
        {"other side too long", pngHeaderClaiming(1, 8193), "out of range"},
        {"100000 x 100000", pngHeaderClaiming(100000, 100000), ""},
        {"zero width", pngHeaderClaiming(0, 16), ""},
        {"garbage", std::vector<uint8_t>(300, 0xA5), "neither a PNG nor a JPEG"},
        {"text", {'<', 'p', 'l', 'i', 's', 't', '>'}, "neither a PNG nor a JPEG"},
        {"empty", {}, ""},
        {"truncated PNG", std::vector<uint8_t>(valid.begin(), valid.begin() + 40), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        ASSERT_TRUE(img.initWithRawData(3, 2, kPixels.data()));
        EXPECT_FALSE(img.initWithImageData(c.bytes.data(), c.bytes.size()));
        EXPECT_NE(img.getError().find(c.errorContains), std::string::npos) << img.getError();
        EXPECT_FALSE(img.getError().empty());
        EXPECT_EQ(img.getData(), kPixels) << "a failed decode keeps the previous picture";
    }
    Image missing;
    EXPECT_FALSE(missing.initWithImageFile(path("nothing-here.png")));
}

// A caller's own side limit is the decoder's: the frame it really decodes is held to it, whatever
// a header read elsewhere said (the JPEG hides its 1100 x 8 frame behind RST markers).
TEST_F(ImageTest, ACallersSideLimitHoldsForTheFrameTheDecoderReads) {
    const fs::path fixtures = fs::path(MT_SOURCE_DIR) / "tests/fixtures/images";
    std::vector<uint8_t> row(1100 * 4, 90);
    Image wide;
    ASSERT_TRUE(wide.initWithRawData(1100, 1, row.data()));
    ASSERT_TRUE(wide.saveToFile(path("wide.png")));
    for (const fs::path& file :
         {fixtures / "jpeg-rst-hidden-frame.jpg", fixtures / "wide.jpg", fs::path(path("wide.png"))}) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = readFile(file.string());
        Image img;
        ASSERT_TRUE(img.initWithImageData(bytes.data(), bytes.size())) << img.getError();
        EXPECT_EQ(img.getWidth(), 1100);
        EXPECT_FALSE(img.initWithImageData(bytes.data(), bytes.size(), eng::Checksums::Verify, 1024));
        EXPECT_NE(img.getError().find("1100x"), std::string::npos) << img.getError();
        EXPECT_EQ(img.getWidth(), 1100) << "the picture before stays";
        EXPECT_TRUE(img.initWithImageData(bytes.data(), bytes.size(), eng::Checksums::Verify, 1100));
    }
}

// Small hostile files (tests/fixtures/images, made by make-fixtures.py there): each is refused
// with the picture before it kept, and the two good ones decode. The decoder used before took
// the bad CRC and the Huffman table with 510 codes for 256 places as good pictures.
TEST_F(ImageTest, HostileFilesAreRefusedAndOurOwnDecode) {
    const fs::path fixtures = fs::path(MT_SOURCE_DIR) / "tests/fixtures/images";
    const struct {
        const char* file;
        const char* errorContains; // empty: the file decodes
    } cases[] = {
        {"small.png", ""},
        {"small.jpg", ""},
        {"png-bad-crc.png", "CRC"},
        {"png-truncated.png", "PNG"},
        {"png-huge-dimensions.png", "out of range"},
        {"jpeg-truncated.jpg", "JPEG"},
        {"jpeg-huffman-overflow.jpg", "Huffman"},
        {"not-an-image.gif", "neither a PNG nor a JPEG"},
        // libpng zeroed 2 GB for the first, took the second and third (inflating all of their
        // data after the rows) and decodes the last, its text chunk dropped unread.
        {"png-text-0x7fffffff.png", "more than the file holds"},
        {"png-idat-bomb.png", "bytes of image data for a picture of 1040 bytes"},
        {"png-idat-tail-bomb.png", "inflates beyond"},
        {"png-with-text.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = readFile((fixtures / c.file).string());
        ASSERT_FALSE(bytes.empty());
        Image img;
        ASSERT_TRUE(img.initWithRawData(3, 2, kPixels.data()));
        const bool decoded = img.initWithImageData(bytes.data(), bytes.size());
        if (!*c.errorContains) {
            EXPECT_TRUE(decoded) << img.getError();
            EXPECT_GE(img.getWidth(), 8);
            continue;
        }
        EXPECT_FALSE(decoded);
        EXPECT_NE(img.getError().find(c.errorContains), std::string::npos) << img.getError();
        EXPECT_EQ(img.getData(), kPixels) << "a refused file keeps the previous picture";
    }
}

// What a chunk claims costs nothing before the bytes are there: decoded in a child, whose peak
// resident memory is its own.
TEST_F(ImageTest, AChunkClaimingGigabytesTakesNoMemory) {
    const auto bytes =
        readFile(std::string(MT_SOURCE_DIR) + "/tests/fixtures/images/png-text-0x7fffffff.png");
    ASSERT_EQ(bytes.size(), 73u);
    for (const eng::Checksums checks : {eng::Checksums::Verify, eng::Checksums::SkipForShippedContent}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            Image img;
            const bool decoded = img.initWithImageData(bytes.data(), bytes.size(), checks);
            getrusage(RUSAGE_SELF, &after);
            const long grownMb = (after.ru_maxrss - before.ru_maxrss) / 1024;
            _exit(decoded ? 2 : grownMb > 64 ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2: decoded, 3: took more than 64 MB";
    }
}

// Shipped sheets may skip the checksums; the picture is the same, the safety checks stay, and a
// file of any other kind is read the checked way.
TEST_F(ImageTest, ShippedContentDecodesTheSameWithoutItsChecksums) {
    const fs::path fixtures = fs::path(MT_SOURCE_DIR) / "tests/fixtures/images";
    const eng::Checksums skip = eng::Checksums::SkipForShippedContent;
    std::vector<std::string> same = {(fixtures / "small.png").string()};
    for (const char* sheet : {"sprites", "sprites2", "sprites3", "sprites4"}) {
        const std::string built = std::string(MT_BINARY_DIR) + "/resources/res/" + sheet + ".png";
        if (fs::exists(built)) same.push_back(built);
    }
    // Greyscale and palette-free RGB: not what the content build writes, so checked.
    const std::vector<uint8_t> grey = {0, 64, 128, 255, 32, 96};
    std::vector<uint8_t> greyPng;
    stbi_write_png_to_func(
        [](void* c, void* d, int n) {
            auto* out = static_cast<std::vector<uint8_t>*>(c);
            out->insert(out->end(), static_cast<uint8_t*>(d), static_cast<uint8_t*>(d) + n);
        },
        &greyPng, 3, 2, 1, grey.data(), 3);
    std::ofstream(path("grey.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(greyPng.data()), std::streamsize(greyPng.size()));
    same.push_back(path("grey.png"));
    for (const std::string& file : same) {
        SCOPED_TRACE(file);
        Image checked, unchecked;
        ASSERT_TRUE(checked.initWithImageFile(file)) << checked.getError();
        ASSERT_TRUE(unchecked.initWithImageFile(file, skip)) << unchecked.getError();
        EXPECT_EQ(unchecked.getWidth(), checked.getWidth());
        EXPECT_EQ(unchecked.getHeight(), checked.getHeight());
        EXPECT_TRUE(unchecked.getData() == checked.getData());
    }
    // Damage that is not a checksum is still refused, and a refused file keeps the old picture.
    for (const char* bad : {"png-truncated.png", "png-huge-dimensions.png", "not-an-image.gif"}) {
        SCOPED_TRACE(bad);
        Image img;
        ASSERT_TRUE(img.initWithRawData(3, 2, kPixels.data()));
        EXPECT_FALSE(img.initWithImageFile((fixtures / bad).string(), skip));
        EXPECT_FALSE(img.getError().empty());
        EXPECT_EQ(img.getData(), kPixels);
    }
    // Pictures from anywhere else keep every check.
    Image icon;
    EXPECT_FALSE(icon.initWithImageFile((fixtures / "png-bad-crc.png").string()));
    EXPECT_NE(icon.getError().find("CRC"), std::string::npos) << icon.getError();
}

TEST_F(ImageTest, OnlyRegularFilesOfSaneSizeAreRead) {
    Image img;
    EXPECT_FALSE(img.initWithImageFile(dir_.string())) << "a directory";
    EXPECT_NE(img.getError().find("not a regular file"), std::string::npos) << img.getError();
    EXPECT_FALSE(img.initWithImageFile("/dev/zero")) << "a device that never ends";
    EXPECT_NE(img.getError().find("not a regular file"), std::string::npos) << img.getError();
    {
        std::ofstream big(path("big.png"), std::ios::binary);
        big.seekp(std::streamoff(Image::kMaxDataBytes)); // sparse: no disk used
        big.put('\0');
    }
    EXPECT_FALSE(img.initWithImageFile(path("big.png")));
    EXPECT_NE(img.getError().find("too large"), std::string::npos) << img.getError();
}

TEST_F(ImageTest, FailedSaveLeavesTheEarlierFileWhole) {
    Image img;
    ASSERT_TRUE(img.initWithRawData(3, 2, kPixels.data()));
    ASSERT_TRUE(img.saveToFile(path("keep.png")));
    const auto before = readFile(path("keep.png"));

    Image empty;
    EXPECT_FALSE(empty.saveToFile(path("keep.png")));
    EXPECT_FALSE(img.saveToFile(path("keep.gif"))) << "unknown ending";
    EXPECT_FALSE(img.saveToFile(path("no-such-dir/keep.png")));
    fs::create_directory(path("taken.png"));
    EXPECT_FALSE(img.saveToFile(path("taken.png"))) << "cannot rename over a directory";

    EXPECT_EQ(readFile(path("keep.png")), before);
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"keep.png", "taken.png"}))
        << "no temporary file left behind";
}

TEST(ImagePremultiply, ScalesColourByAlpha) {
    const eng::PixelBytes px = {200, 100, 50, 128, /**/ 255, 255, 255, 0, /**/ 9, 99, 199, 255};
    Image img;
    ASSERT_TRUE(img.initWithRawData(3, 1, px.data()));
    EXPECT_EQ(img.premultipliedCopy(), (eng::PixelBytes{100, 50, 25, 128, 0, 0, 0, 0, 9, 99, 199, 255}));
    EXPECT_EQ(img.getData(), px) << "the image itself stays straight";
}

} // namespace
