#pragma once
// Packs frames into one texture (stb_rect_pack) and describes them as a property list.
#include "HitAreas.h"
#include "ImageFiles.h"

#include <string>
#include <vector>

namespace art {

struct PackedFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0; // pixels from the texture's top-left corner
    std::vector<HitRect> hit;                // a key's drawn area; empty: the whole frame
};

struct PackedSheet {
    RgbaImage texture;               // colours multiplied by alpha, as the engine draws them
    std::vector<PackedFrame> frames; // in input order
    int scale = 1;                   // texture pixels per design unit
};

// At scale 1; a sheet at scale s may be s times as wide and as high.
constexpr int kMaxSheetSize = 2048;
// Sheet sides are multiples of this (not powers of two: both renderers take any size).
constexpr int kSheetSizeStep = 4;
// Transparent gap around each frame; its inner pixel ring repeats the frame's edge so that
// filtering at the border never samples a neighbour.
constexpr int kFramePadding = 2;

// Packs into the texture of least area (sides multiples of kSheetSizeStep, up to kMaxSheetSize
// times `scale`) that holds every frame. Returns false with `error` set when they do not fit.
bool packSheet(const std::vector<std::string>& names, const std::vector<RgbaImage>& images, int scale,
               PackedSheet& out, std::string& error);

// The sheet's property list in the resource-tree format, naming `textureFile`, saying that its
// colours are premultiplied (the engine then loads the pixels as they are), its scale and each
// key's hit rectangles.
std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFile);

} // namespace art
