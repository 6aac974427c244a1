#pragma once
// The scan that both the frame pieces and the hit rectangles are made from: a frame cut into
// bands of rows, and in each band the runs of columns that hold a drawn pixel.
#include "ImageFiles.h"

#include <vector>

namespace art {

struct BandRun {
    int x0 = 0, x1 = 0; // first and last column, pixels
    int y0 = 0, y1 = 0; // first and last row drawn in those columns, pixels
};

// Bands of `band` rows from the top; a pixel is drawn from alpha `minAlpha` on; runs with fewer
// than `gapLimit` empty columns between them are one run. Band by band, left to right.
std::vector<BandRun> bandRuns(const RgbaImage& frame, int band, int gapLimit, int minAlpha);

} // namespace art
