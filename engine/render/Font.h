#pragma once
// Font files and glyphs (FreeType). Font names resolve to files: a name that is itself a font
// file (found through the resolver hook, or as a path) is used as is; "Arial" and every other
// name map to Liberation Sans, its bold face when the name says bold. Faces are loaded once and
// kept for the process.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Font {
public:
    // Maps a font name to a file path; empty when no font file can be found at all.
    static std::string resolveFile(const std::string& fontName);
    // Finds resource files by name (the file search service installs it); default: none.
    static void setFileResolver(std::function<std::string(const std::string&)> resolver);
    // The face of a font file, loaded on first use; null when the file is not a font.
    static Font* forFile(const std::string& path);

    struct Metrics {
        float ascender = 0;   // baseline below the line's top
        float lineHeight = 0; // distance between baselines
    };
    Metrics metrics(float pixelSize);
    // Pen advance of a glyph, including kerning against the previous one (0 = none).
    float advance(uint32_t codepoint, uint32_t previous, float pixelSize);

    struct Glyph {
        int width = 0, height = 0;
        int left = 0, top = 0;         // bitmap offset from the pen: right, and up from the baseline
        std::vector<uint8_t> coverage; // width * height, top row first
    };
    bool render(uint32_t codepoint, float pixelSize, Glyph& out);

    const std::string& path() const { return path_; }
    ~Font();

private:
    Font() = default;
    bool setSize(float pixelSize);
    void* face_ = nullptr; // FT_Face, kept out of the header
    float size_ = 0;
    std::string path_;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

} // namespace eng
