#pragma once
// What a downloaded icon may be before it is decoded: a PNG or JPEG of at most kMaxIconSide
// pixels a side, in a body of at most kMaxIconBytes. Everything is read from the header, so a
// huge picture or a decompression bomb never gets its memory.
#include <cstddef>
#include <string>
#include <string_view>

namespace promotion {

// Icons are drawn at 140 design units; 1024 leaves room for any screen density.
inline constexpr int kMaxIconSide = 1024;
// A 1024 x 1024 PNG of real art is well under 2 MB.
inline constexpr size_t kMaxIconBytes = 3u * 1024u * 1024u;

// Empty when the body may be decoded as an icon, otherwise why not.
std::string iconRefusal(std::string_view body);
// The same for an icon file in the cache, from its header: a regular file (no link, pipe or
// device) of a picture within the side limit.
std::string cachedIconRefusal(const std::string& path);

} // namespace promotion
