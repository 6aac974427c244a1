#pragma once
// Where a texture region has anything to show: the smallest box holding its non-zero texels.
// Sprites and note images often carry wide transparent margins; the renderer trims quads to
// the part that can show something, so those margins cost neither rows nor samples.
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace eng {
class Texture2D;
}

namespace eng::swr {

// Texel columns and rows, inclusive.
struct TexelBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    bool operator==(const TexelBox&) const = default;
};

// The last region one thread looked up: particles of one emitter, or one sprite drawn again,
// ask for the same region quad after quad, so most look-ups need no lock.
struct VisibleMemo {
    uint64_t texture = 0;
    TexelBox region, box;
    bool valid = false;
};

// Shared by the threads that set up quads; each region is scanned once per texture version.
class VisibleBoxes {
public:
    // The non-zero texels of region (inclusive, inside the texture); empty when there are none.
    TexelBox find(const Texture2D& texture, const TexelBox& region);

private:
    struct Key {
        uint64_t texture;
        TexelBox region;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    // Textures that change (text, for one) make new keys: the cache starts over past this size.
    static constexpr size_t kMaxEntries = 4096;

    std::mutex mutex_;
    std::unordered_map<Key, TexelBox, KeyHash> boxes_;
};

} // namespace eng::swr
