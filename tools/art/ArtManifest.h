#pragma once
// The art manifest (content/art/sheets.json): which frame goes into which sheet, at what pixel
// size, and which standalone images are written next to the sheets.
#include <string>
#include <vector>

namespace art {

struct FrameEntry {
    std::string name; // frame or file name in the resource tree, e.g. "bell1.png"
    std::string svg;  // source, relative to content/art
    int width = 0;    // design units; a raster at scale s is s times as many pixels
    int height = 0;
    bool key = false; // names the instrument it shows ("shows"): a key's picture, tapped where drawn
    // The largest scale, in percent, at which the screens draw it ("detail", 50 to 100): above
    // 1x its raster has only that share of the pixels, which is all a screen can show of it.
    int detail = 100;
};

// A frame's raster size at `scale` pixels per design unit: scale times its size, times its detail
// above 1x, rounded up. The art build (content/art/CMakeLists.txt) rasterises at the same size.
int rasterSide(int side, int scale, int detail);

struct SheetEntry {
    std::string name; // base name: "sprites" gives sprites.plist and sprites.png
    std::vector<FrameEntry> frames;
};

struct ArtManifest {
    std::vector<SheetEntry> sheets;
    std::vector<FrameEntry> images; // written as files; ".jpg" names become JPEG
};

// Names end up as file names in the resource tree: plain characters only, no paths.
bool isSafeResourceName(const std::string& name);

// Reads and checks the manifest; on failure returns false and sets `error`.
bool loadArtManifest(const std::string& path, ArtManifest& out, std::string& error);

} // namespace art
