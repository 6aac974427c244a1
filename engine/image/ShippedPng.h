#pragma once
// The app's own sheets (8-bit RGBA, not interlaced, no colour space of their own, as the content
// build writes them) inflated in one call by libdeflate, straight into the picture's memory, and
// the rows' filters undone in place: a third quicker than zlib's inflate fed row by row through
// libpng, which was most of what a sheet cost at start-up. Only for Checksums::SkipForShippedContent
// (the chunks' CRCs are not computed; the image data's Adler-32 still is). Without libdeflate in the
// build every file is left to libpng.
#include "engine/image/PixelBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng::image {

enum class ShippedPng { Decoded, NotThisKind, Failed };

// NotThisKind for any file of another kind (libpng reads it); Failed, with the reason in `why`,
// for damage: truncated or over-long image data, a bad filter, a broken stream.
ShippedPng decodeShippedPng(const uint8_t* data, size_t size, int maxSide, PixelBytes& rgba, int& width,
                            int& height, std::string& why);

} // namespace eng::image
