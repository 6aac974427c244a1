// pack-sheets MANIFEST RASTER_DIR OUT_DIR [SCALE]
//
// Reads content/art/sheets.json, takes each entry's rasterised PNG from RASTER_DIR (named after
// the entry plus ".png", SCALE times the manifest's size each way; SCALE 1 to 4, default 1), and
// writes the sprite sheets (NAME.png + NAME.plist) and the standalone images into OUT_DIR.
#include "ArtManifest.h"
#include "ImageFiles.h"
#include "SheetPacker.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool loadRaster(const std::string& dir, const art::FrameEntry& e, int scale, art::RgbaImage& img,
                std::string& error) {
    if (!art::readPng(dir + "/" + e.name + ".png", img, error)) return false;
    const int w = art::rasterSide(e.width, scale, e.detail), h = art::rasterSide(e.height, scale, e.detail);
    if (img.width != w || img.height != h) {
        error = e.name + ": rasterised at " + std::to_string(img.width) + " x " + std::to_string(img.height) +
                ", manifest says " + std::to_string(w) + " x " + std::to_string(h) + " at scale " +
                std::to_string(scale);
        return false;
    }
    return true;
}

// The length test comes first because the unsigned subtraction would wrap round for a string
// shorter than the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool run(const std::string& manifestPath, const std::string& rasterDir, const std::string& outDir, int scale,
         std::string& error) {
    art::ArtManifest manifest;
    if (!art::loadArtManifest(manifestPath, manifest, error)) return false;

    for (const auto& sheet : manifest.sheets) {
        std::vector<std::string> names;
        std::vector<art::RgbaImage> images(sheet.frames.size());
        for (size_t i = 0; i < sheet.frames.size(); ++i) {
            names.push_back(sheet.frames[i].name);
            if (!loadRaster(rasterDir, sheet.frames[i], scale, images[i], error)) return false;
        }
        art::PackedSheet packed;
        if (!art::packSheet(names, images, scale, packed, error)) {
            error = sheet.name + ": " + error;
            return false;
        }
        for (size_t i = 0; i < sheet.frames.size(); ++i) {
            const art::FrameEntry& e = sheet.frames[i];
            packed.frames[i].unitsWidth = e.width;
            packed.frames[i].unitsHeight = e.height;
            if (e.key)
                packed.frames[i].hit = art::hitRects(images[i], float(images[i].width) / float(e.width),
                                                     float(images[i].height) / float(e.height));
        }
        std::vector<std::string> pageFiles;
        for (size_t p = 0; p < packed.pages.size(); ++p) {
            pageFiles.push_back(sheet.name + (p == 0 ? "" : "-" + std::to_string(p + 1)) + ".png");
            if (!art::writePng(outDir + "/" + pageFiles.back(), packed.pages[p], error)) return false;
            std::printf("pack-sheets: %s %d x %d\n", pageFiles.back().c_str(), packed.pages[p].width,
                        packed.pages[p].height);
        }
        std::ofstream plist(outDir + "/" + sheet.name + ".plist", std::ios::binary);
        plist << art::sheetPlist(packed, pageFiles);
        if (!plist) {
            error = outDir + "/" + sheet.name + ".plist: cannot be written";
            return false;
        }
    }
    for (const auto& e : manifest.images) {
        art::RgbaImage img;
        if (!loadRaster(rasterDir, e, scale, img, error)) return false;
        bool ok = endsWith(e.name, ".jpg") ? art::writeJpeg(outDir + "/" + e.name, img, 92, error)
                                           : art::writePng(outDir + "/" + e.name, img, error);
        if (!ok) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int scale = argc == 5 ? std::atoi(argv[4]) : 1;
    if ((argc != 4 && argc != 5) || scale < 1 || scale > 4) {
        std::fprintf(stderr, "usage: pack-sheets MANIFEST RASTER_DIR OUT_DIR [SCALE 1-4]\n");
        return 2;
    }
    std::string error;
    if (!run(argv[1], argv[2], argv[3], scale, error)) {
        std::fprintf(stderr, "pack-sheets: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
