#pragma once
// Which parts of a frame hold its drawing: the sheet stores only those, so the empty sky around a
// round drum, the inside of a triangle or the space under a stand's beam takes no texture (every
// texel is memory while the program runs, four times over at 2x).
#include "ImageFiles.h"

#include <vector>

namespace art {

struct PieceRect {
    int x = 0, y = 0, width = 0, height = 0; // pixels from the frame's top-left corner
};

// Design units: bands of kPieceBand rows; in each, every run of columns holding a pixel that is
// not wholly transparent (runs closer than kPieceGap are one) becomes a piece over the rows drawn
// in it. Pieces of neighbouring bands that span about the same columns are joined, to keep the
// number of quads a sprite draws small. A frame with nothing drawn has no piece.
constexpr int kPieceBand = 64;
constexpr int kPieceGap = 16;

// `scale` is the raster's pixels per design unit.
std::vector<PieceRect> framePieces(const RgbaImage& frame, int scale);

} // namespace art
