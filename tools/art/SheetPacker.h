#pragma once
// Packs frames into one texture (stb_rect_pack) and describes them as a property list.
#include "FramePieces.h"
#include "HitAreas.h"
#include "ImageFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct PackedPiece {
    int x = 0, y = 0, width = 0, height = 0; // pixels from the texture's top-left corner
    int offsetX = 0, offsetY = 0;            // pixels from the frame's top-left corner
};

struct PackedFrame {
    std::string name;
    int width = 0, height = 0;           // pixels
    int unitsWidth = 0, unitsHeight = 0; // design units (written when not pixels / scale)
    int page = 0;                        // which of the sheet's textures holds its pieces
    std::vector<PackedPiece> pieces;     // where its drawing went
    std::vector<HitRect> hit;            // a key's drawn area; empty: the whole frame
};

struct PackedSheet {
    std::vector<RgbaImage> pages;    // colours multiplied by alpha, as the engine draws them
    std::vector<PackedFrame> frames; // in input order
    int scale = 1;                   // texture pixels per design unit
};

// At scale 1; a sheet at scale s may be s times as wide and as high.
constexpr int kMaxSheetSize = 2048;
// Sheet sides are multiples of this (not powers of two: both renderers take any size).
constexpr int kSheetSizeStep = 4;
// The ring of pixels around each piece: the pixels next to it in its frame (the edge repeated at
// the frame's border), so that filtering at the piece's border, which reads half a texel beyond
// it, samples what the whole frame would and never a neighbour in the sheet.
constexpr int kFramePadding = 1;

// A sheet bigger than this (pixels, pieces and rings) is stored as several textures, "pages", of
// whole frames, which the loader decodes side by side: one big PNG is one thread's work (the 2x
// sheets are 5 to 8 million pixels; the 1x ones, under 2.2 million, stay one page).
constexpr int64_t kMaxPagePixels = 3'000'000;

// Cuts each frame into the pieces that hold its drawing, shares the frames out over pages in
// their order, and packs each page's pieces into the texture of least area (sides multiples of
// kSheetSizeStep, up to kMaxSheetSize times `scale`). Returns false with `error` set when they do
// not fit.
bool packSheet(const std::vector<std::string>& names, const std::vector<RgbaImage>& images, int scale,
               PackedSheet& out, std::string& error);

// The sheet's property list in the resource-tree format, naming its page files, saying that its
// colours are premultiplied (the engine then loads the pixels as they are), its scale and each
// key's hit rectangles.
std::string sheetPlist(const PackedSheet& sheet, const std::vector<std::string>& pageFiles);

} // namespace art
