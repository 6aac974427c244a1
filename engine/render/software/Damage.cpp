#include "engine/render/software/Damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::swr {

PixelRect PixelRect::united(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

bool DrawnQuad::sameDrawing(const DrawnQuad& o) const {
    // Bytes, not values: a NaN corner compares equal to itself, and -0 against 0 only costs a redraw.
    return texture == o.texture && std::memcmp(&quad, &o.quad, sizeof quad) == 0 &&
           std::memcmp(&view, &o.view, sizeof view) == 0;
}

PixelRect quadBox(const Quad& q, const AffineTransform& view, int width, int height) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        Vec2 p = view.apply(v->pos);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {}; // such quads draw nothing
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // Pixel centres inside [x0, x1] lie in columns floor(x0) .. ceil(x1) - 1.
    auto clampTo = [](float v, int limit) { return int(std::clamp(v, 0.0f, float(limit))); };
    return {clampTo(std::floor(x0), width), clampTo(std::floor(y0), height), clampTo(std::ceil(x1), width),
            clampTo(std::ceil(y1), height)};
}

std::vector<PixelRect> damageBetween(const std::vector<DrawnQuad>& before, const std::vector<DrawnQuad>& now,
                                     size_t* unchanged) {
    size_t n = now.size(), m = before.size();
    size_t prefix = 0;
    while (prefix < n && prefix < m && now[prefix].sameDrawing(before[prefix]))
        ++prefix;
    if (unchanged) *unchanged = prefix;
    size_t suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix &&
           now[n - 1 - suffix].sameDrawing(before[m - 1 - suffix]))
        ++suffix;
    std::vector<PixelRect> rects;
    for (size_t i = prefix; i < m - suffix; ++i)
        if (!before[i].box.empty()) rects.push_back(before[i].box);
    for (size_t i = prefix; i < n - suffix; ++i)
        if (!now[i].box.empty()) rects.push_back(now[i].box);
    makeDisjoint(rects);
    return rects;
}

void makeDisjoint(std::vector<PixelRect>& rects, size_t maxRects) {
    std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
    auto bound = [&] {
        PixelRect all;
        for (const PixelRect& r : rects)
            all = all.united(r);
        rects.assign(1, all);
    };
    // Busy frames (a cloud of particles) are not worth the pairwise merging.
    if (rects.size() > maxRects * 8) bound();
    // A rectangle that grew may now overlap one already passed: go round until nothing merges.
    for (bool merged = true; merged && rects.size() > 1;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size();) {
                if (rects[i].overlaps(rects[j])) {
                    rects[i] = rects[i].united(rects[j]);
                    rects[j] = rects.back();
                    rects.pop_back();
                    merged = true;
                } else {
                    ++j;
                }
            }
        if (rects.size() > maxRects) bound();
    }
}

} // namespace eng::swr
