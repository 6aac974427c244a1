#include "engine/render/software/VisibleBoxes.h"

#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstring>

namespace eng::swr {

size_t VisibleBoxes::KeyHash::operator()(const Key& k) const {
    uint64_t h = k.texture * 0x9E3779B97F4A7C15ull;
    for (int v : {k.region.x0, k.region.y0, k.region.x1, k.region.y1})
        h = (h ^ uint64_t(uint32_t(v))) * 0x100000001B3ull;
    return size_t(h ^ (h >> 29));
}

TexelBox VisibleBoxes::find(const Texture2D& texture, const TexelBox& region) {
    std::lock_guard<std::mutex> lock(mutex_);
    Key key{texture.id(), region};
    if (auto it = boxes_.find(key); it != boxes_.end()) return it->second;
    if (boxes_.size() >= kMaxEntries) boxes_.clear();

    TexelBox box; // empty until a texel shows
    const uint8_t* texels = texture.pixels().data();
    const size_t stride = size_t(texture.width()) * 4;
    for (int y = region.y0; y <= region.y1; ++y) {
        const uint8_t* row = texels + size_t(y) * stride;
        int first = -1, last = -1;
        for (int x = region.x0; x <= region.x1; ++x) {
            uint32_t word;
            std::memcpy(&word, row + size_t(x) * 4, 4);
            if (word == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        if (box.empty()) {
            box = TexelBox{first, y, last, y};
        } else {
            box.x0 = std::min(box.x0, first);
            box.x1 = std::max(box.x1, last);
            box.y1 = y;
        }
    }
    boxes_.emplace(key, box);
    return box;
}

} // namespace eng::swr
