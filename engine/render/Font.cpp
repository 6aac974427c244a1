/*
 * Finds font files, keeps one FreeType face per path, and measures and draws single glyphs.
 * resolveFile() turns a name into a path, and forFile() turns the path into a cached Font. The
 * measuring and drawing methods call setSize() first, because a face has one current size and one
 * glyph slot that all its users share. For the same reason a Font must not be used from two
 * threads at once.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace eng {

namespace {

// Started once; after a failure it stays null and forFile() fails for each new path. The library
// is not shut down, so faces destroyed at exit can still be released.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            std::fprintf(stderr, "Font: FreeType failed to start\n");
            return FT_Library(nullptr);
        }
        return l;
    }();
    return lib;
}

std::function<std::string(const std::string&)>& fileResolver() {
    static std::function<std::string(const std::string&)> r;
    return r;
}

// A null entry marks a path that failed to load. Fonts are held by pointer, so the address
// forFile() returns stays the same as the map grows.
std::map<std::string, std::unique_ptr<Font>>& faces() {
    static std::map<std::string, std::unique_ptr<Font>> f;
    return f;
}

bool isFile(const std::string& p) {
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool hasFontExtension(const std::string& name) {
    std::string l = lower(name);
    return l.ends_with(".ttf") || l.ends_with(".otf") || l.ends_with(".ttc");
}

// Debian's two Liberation packages put the same faces in different folders.
const char* const kFontDirs[] = {"/usr/share/fonts/truetype/liberation2/",
                                 "/usr/share/fonts/truetype/liberation/"};

} // namespace

void Font::setFileResolver(std::function<std::string(const std::string&)> resolver) {
    fileResolver() = std::move(resolver);
}

// A font file name that is not found falls through to the Liberation faces, and "bold" is still
// looked for in it: a missing "Title-Bold.ttf" gives the bold face.
std::string Font::resolveFile(const std::string& fontName) {
    if (hasFontExtension(fontName)) {
        if (fileResolver()) {
            std::string found = fileResolver()(fontName);
            if (isFile(found)) return found;
        }
        if (isFile(fontName)) return fontName;
    }
    bool bold = lower(fontName).find("bold") != std::string::npos;
    const char* file = bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf";
    for (const char* dir : kFontDirs) {
        std::string p = std::string(dir) + file;
        if (isFile(p)) return p;
    }
    for (const char* dir : kFontDirs) { // no bold face installed: the regular one still reads
        std::string p = std::string(dir) + "LiberationSans-Regular.ttf";
        if (isFile(p)) return p;
    }
    return {};
}

Font* Font::forFile(const std::string& path) {
    auto& all = faces();
    auto it = all.find(path);
    if (it != all.end()) return it->second.get();
    FT_Face face = nullptr;
    if (path.empty() || !library() || FT_New_Face(library(), path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "Font: cannot load \"%s\"\n", path.c_str());
        all.emplace(path, nullptr); // not again on every label change
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    f->face_ = face;
    f->path_ = path;
    Font* raw = f.get();
    all.emplace(path, std::move(f));
    return raw;
}

Font::~Font() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

bool Font::setSize(float pixelSize) {
    if (pixelSize == size_) return true;
    auto face = static_cast<FT_Face>(face_);
    // FreeType sizes are in 64ths of a point, and at 72 dpi a point is a pixel: 12.5 becomes 800.
    // Sizes below 1 are raised to 1.
    FT_F26Dot6 sz = FT_F26Dot6(std::lround(std::max(1.0f, pixelSize) * 64.0f));
    if (FT_Set_Char_Size(face, 0, sz, 72, 72) != 0) return false;
    // Stores the size as requested, not as clamped, so the comparison above matches next time;
    // after a failure the old value stays.
    size_ = pixelSize;
    return true;
}

Font::Metrics Font::metrics(float pixelSize) {
    Metrics m;
    // If the size cannot be set, both metrics stay 0.
    if (!setSize(pixelSize)) return m;
    auto face = static_cast<FT_Face>(face_);
    m.ascender = float(face->size->metrics.ascender) / 64.0f;
    m.lineHeight = float(face->size->metrics.height) / 64.0f;
    return m;
}

float Font::advance(uint32_t codepoint, uint32_t previous, float pixelSize) {
    if (!setSize(pixelSize)) return 0;
    auto face = static_cast<FT_Face>(face_);
    // A code point the font lacks gives index 0, the missing-glyph shape, whose advance is then
    // used.
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    float kern = 0;
    if (previous && FT_HAS_KERNING(face)) {
        FT_Vector k{};
        if (FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), index, FT_KERNING_DEFAULT, &k) == 0)
            kern = float(k.x) / 64.0f;
    }
    // If the glyph cannot be loaded, the kerning alone is returned.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return kern;
    return kern + float(face->glyph->advance.x) / 64.0f;
}

bool Font::render(uint32_t codepoint, float pixelSize, Glyph& out) {
    if (!setSize(pixelSize)) return false;
    auto face = static_cast<FT_Face>(face_);
    if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    // coverage takes one byte per pixel, so other bitmap formats are refused; out is still
    // untouched at this point.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = int(bm.width);
    out.height = int(bm.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.resize(size_t(out.width) * size_t(out.height));
    // Rows are copied one at a time because pitch, the distance between rows in FreeType's buffer,
    // can differ from the width, while coverage has no padding.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(bm.buffer + std::ptrdiff_t(y) * bm.pitch, out.width,
                    out.coverage.begin() + std::ptrdiff_t(y) * out.width);
    return true;
}

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length; 0 marks a byte that cannot start a sequence.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte; each later byte adds six. C3 A9 gives 3, then 3
        // * 64 + 0x29 = 0xE9.
        uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((c >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Only the lead byte is skipped, so the bytes after it are decoded afresh: E2 41 42 gives
        // U+FFFD, "A", "B".
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

} // namespace eng
