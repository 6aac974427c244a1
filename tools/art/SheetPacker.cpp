#include "SheetPacker.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#include <algorithm>
#include <cstring>

namespace art {

namespace {

bool tryPack(int w, int h, int heuristic, const std::vector<PieceRect>& images,
             std::vector<stbrp_rect>& rects) {
    std::vector<stbrp_node> nodes(static_cast<size_t>(w));
    stbrp_context ctx;
    stbrp_init_target(&ctx, w, h, nodes.data(), static_cast<int>(nodes.size()));
    stbrp_setup_heuristic(&ctx, heuristic);
    rects.assign(images.size(), stbrp_rect{});
    for (size_t i = 0; i < images.size(); ++i) {
        rects[i].id = static_cast<int>(i);
        rects[i].w = images[i].width + 2 * kFramePadding;
        rects[i].h = images[i].height + 2 * kFramePadding;
    }
    return stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) == 1;
}

// Copies piece `p` of `src` to (ox, oy), with one ring of the pixels around it in the frame.
void blit(RgbaImage& dst, const RgbaImage& src, const PieceRect& p, int ox, int oy) {
    for (int y = 0; y < p.height; ++y)
        std::memcpy(dst.at(ox, oy + y), src.at(p.x, p.y + y), static_cast<size_t>(p.width) * 4);
    auto around = [&](int x, int y) {
        std::memcpy(dst.at(ox + x, oy + y),
                    src.at(std::clamp(p.x + x, 0, src.width - 1), std::clamp(p.y + y, 0, src.height - 1)), 4);
    };
    for (int y = -1; y <= p.height; ++y) {
        around(-1, y);
        around(p.width, y);
    }
    for (int x = 0; x < p.width; ++x) {
        around(x, -1);
        around(x, p.height);
    }
}

// Done here once, rather than on every start of the program: the same rounded product the engine
// uses for straight-alpha files.
void premultiply(RgbaImage& image) {
    // Adding 127 rounds the division to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha
    // 255 leaves a colour unchanged and alpha 0 makes it 0.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const unsigned a = image.pixels[i + 3];
        for (size_t c = 0; c < 3; ++c)
            image.pixels[i + c] = static_cast<uint8_t>((image.pixels[i + c] * a + 127) / 255);
    }
}

} // namespace

namespace {

// Packs pieces (each with the frame it comes from) into one texture of least area.
bool packPage(const std::vector<PieceRect>& images, const std::vector<size_t>& owner,
              const std::vector<RgbaImage>& frames, int page, int scale, RgbaImage& texture,
              std::vector<PackedFrame>& out, std::string& error) {
    const int maxSize = kMaxSheetSize * scale;
    std::vector<stbrp_rect> rects;
    if (!tryPack(maxSize, maxSize, STBRP_HEURISTIC_Skyline_BL_sortHeight, images, rects)) {
        error = "the frames do not fit into " + std::to_string(maxSize) + " x " + std::to_string(maxSize);
        return false;
    }
    // The smallest area over both skyline heuristics and a range of widths, each with the least
    // height that holds every frame: every texel of a sheet is memory while the program runs.
    int w = maxSize, h = maxSize, best = STBRP_HEURISTIC_Skyline_BL_sortHeight;
    for (int heuristic : {STBRP_HEURISTIC_Skyline_BL_sortHeight, STBRP_HEURISTIC_Skyline_BF_sortHeight}) {
        for (int width = maxSize; width >= kSheetSizeStep; width -= kSheetSizeStep) {
            int lo = 1, hi = maxSize; // the least height that fits lies in [lo, hi]
            if (!tryPack(width, hi, heuristic, images, rects)) break; // narrower ones fit no better
            while (lo < hi) {
                int mid = (lo + hi) / 2;
                if (tryPack(width, mid, heuristic, images, rects))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            int height = (hi + kSheetSizeStep - 1) / kSheetSizeStep * kSheetSizeStep;
            if (int64_t(width) * height < int64_t(w) * h) {
                w = width;
                h = height;
                best = heuristic;
            }
        }
    }
    tryPack(w, h, best, images, rects);
    texture.width = w;
    texture.height = h;
    texture.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    for (size_t k = 0; k < images.size(); ++k) {
        const PieceRect& p = images[k];
        PackedPiece piece{
            rects[k].x + kFramePadding, rects[k].y + kFramePadding, p.width, p.height, p.x, p.y};
        blit(texture, frames[owner[k]], p, piece.x, piece.y);
        out[owner[k]].page = page;
        out[owner[k]].pieces.push_back(piece);
    }
    premultiply(texture);
    return true;
}

} // namespace

bool packSheet(const std::vector<std::string>& names, const std::vector<RgbaImage>& frames, int scale,
               PackedSheet& out, std::string& error) {
    out.frames.clear();
    out.pages.clear();
    out.scale = scale;
    for (size_t i = 0; i < frames.size(); ++i)
        out.frames.push_back({names[i], frames[i].width, frames[i].height, 0, 0, 0, {}, {}});
    std::vector<PieceRect> images; // the page's pieces, frame by frame
    std::vector<size_t> owner;
    int64_t area = 0;
    auto finishPage = [&] {
        out.pages.emplace_back();
        bool ok = packPage(images, owner, frames, int(out.pages.size()) - 1, scale, out.pages.back(),
                           out.frames, error);
        images.clear();
        owner.clear();
        area = 0;
        return ok;
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        std::vector<PieceRect> pieces = framePieces(frames[i], scale);
        int64_t frameArea = 0;
        for (const PieceRect& p : pieces)
            frameArea += int64_t(p.width + 2 * kFramePadding) * (p.height + 2 * kFramePadding);
        if (!images.empty() && area + frameArea > kMaxPagePixels && !finishPage()) return false;
        for (const PieceRect& p : pieces) {
            images.push_back(p);
            owner.push_back(i);
        }
        area += frameArea;
    }
    return finishPage();
}

std::string sheetPlist(const PackedSheet& sheet, const std::vector<std::string>& pageFiles) {
    auto integer = [](const char* key, int v) {
        return std::string("<key>") + key + "</key><integer>" + std::to_string(v) + "</integer>";
    };
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    s += "  <key>texture</key><string>" + pageFiles.at(0) + "</string>\n  <key>premultiplied</key><true/>\n";
    if (pageFiles.size() > 1) {
        // Every page, the first included; a frame names its page when it is not the first.
        s += "  <key>textures</key><array>";
        for (const std::string& file : pageFiles)
            s += "<string>" + file + "</string>";
        s += "</array>\n";
    }
    s += "  " + integer("scale", sheet.scale) + "\n";
    s += "  <key>frames</key><dict>\n";
    for (const auto& f : sheet.frames) {
        s += "    <key>" + f.name + "</key>\n    <dict>" + integer("w", f.width) + integer("h", f.height);
        if (f.page > 0) s += integer("page", f.page);
        // A frame with less detail than the sheet: its size in design units.
        if (f.unitsWidth > 0 &&
            (f.unitsWidth * sheet.scale != f.width || f.unitsHeight * sheet.scale != f.height))
            s += integer("dw", f.unitsWidth) + integer("dh", f.unitsHeight);
        // x, y, w, h in the texture and x, y in the frame of each piece in turn, in pixels.
        s += "<key>pieces</key><array>";
        for (const PackedPiece& p : f.pieces)
            for (int v : {p.x, p.y, p.width, p.height, p.offsetX, p.offsetY})
                s += "<integer>" + std::to_string(v) + "</integer>";
        s += "</array>";
        if (!f.hit.empty()) {
            // x, y, w, h of each rectangle in turn, in design units from the frame's top-left.
            s += "<key>hit</key><array>";
            for (const HitRect& r : f.hit)
                for (int v : {r.x, r.y, r.width, r.height})
                    s += "<integer>" + std::to_string(v) + "</integer>";
            s += "</array>";
        }
        s += "</dict>\n";
    }
    s += "  </dict>\n</dict></plist>\n";
    return s;
}

} // namespace art
