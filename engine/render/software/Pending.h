#pragma once
// What the software renderer keeps between the quads it is handed and the frame's end (shared by
// its drawing and its damage finding; nothing outside the renderer sees it).
#include "engine/render/software/Damage.h"
#include "engine/render/software/Shapes.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/render/software/Underlay.h"
#include "engine/render/software/VisibleBoxes.h"
#include "engine/render/software/Workers.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

struct SoftwareRenderer::Pending {
    bool clear = false;
    uint32_t clearValue = 0;
    std::vector<Batch> batches;
    std::vector<Quad> quads;
    std::vector<uint32_t> quadBatch; // which batch each quad came in
    // Two slots per quad (a quad may be drawn as two triangles); grown, never shrunk.
    std::vector<swr::Shape> shapes;
    std::vector<swr::RowRange> rows;
    // The shapes each band crosses, in drawing order: band b's are bandShapes[bandStart[b] ..
    // bandStart[b + 1]).
    std::vector<uint32_t> bandStart, bandShapes, bandFill;
    swr::VisibleBoxes visible;
    std::unique_ptr<swr::Workers> workers;
    // This frame's quads as drawn, and those of the last whole picture drawn (after a clear), with
    // its clear value; what differs between them is redrawn, the rest of the pixels stay.
    std::vector<swr::DrawnQuad> frame, shown;
    bool shownValid = false;
    uint32_t shownClear = 0;
    std::vector<swr::PixelRect> redraw;
    bool wholeFrame = true;
    // The pixels of the frame's first quads, kept for redraws; per redraw rectangle, whether they
    // are copied back there (else drawn, then kept).
    swr::Underlay underlay;
    size_t underlayQuads = 0;
    std::vector<uint8_t> restore;
    std::atomic<uint64_t> pixelsDrawn{0}; // by the bands' spans, over the renderer's life
};

} // namespace eng
