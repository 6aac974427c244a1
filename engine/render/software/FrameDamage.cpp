// What a frame changed: the quads compared with the last picture's, each sprite's box cut to what
// it can show.
#include "engine/render/Texture2D.h"
#include "engine/render/software/Pending.h"

#include <algorithm>
#include <cmath>

namespace eng {

using namespace swr;

namespace {

// A textured sprite changes no pixel where it can only read transparent texels: its damage is
// the box of the part that can show something (as trimming finds it), not of the whole quad.
PixelRect visibleBox(const DrawnQuad& d, const Texture2D* texture, VisibleBoxes& boxes, VisibleMemo& memo,
                     int width, int height) {
    const Quad& q = d.quad;
    if (!texture || d.box.empty()) return d.box;
    bool uniform = q.bl.color == q.br.color && q.bl.color == q.tl.color && q.bl.color == q.tr.color;
    if (!uniform) return d.box;
    const Vertex* src[4] = {&q.bl, &q.br, &q.tr, &q.tl}; // around the outline, as set-up takes them
    Vert v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 pt = d.view.apply(src[i]->pos);
        v[i] = Vert{pt.x, pt.y, src[i]->uv.x, src[i]->uv.y, 0, 0, 0, 0};
        if (!std::isfinite(v[i].u) || !std::isfinite(v[i].v)) return d.box;
    }
    const Vert &bl = v[0], &br = v[1], &tr = v[2], &tl = v[3];
    bool parallelogram =
        std::fabs(bl.x + tr.x - br.x - tl.x) < 0.01f && std::fabs(bl.y + tr.y - br.y - tl.y) < 0.01f &&
        std::fabs(bl.u + tr.u - br.u - tl.u) < 1e-5f && std::fabs(bl.v + tr.v - br.v - tl.v) < 1e-5f;
    if (!parallelogram) return d.box;
    Vert part[4];
    switch (swr::trimToVisible(v, *texture, boxes, memo, part)) {
    case swr::Trim::Nothing:
        return {};
    case swr::Trim::Whole:
        return d.box;
    case swr::Trim::Part:
        break;
    }
    Quad trimmed = q;
    Vertex* corners[4] = {&trimmed.bl, &trimmed.br, &trimmed.tr, &trimmed.tl};
    for (int i = 0; i < 4; ++i)
        corners[i]->pos = Vec2(part[i].x, part[i].y);
    PixelRect b = quadBox(trimmed, AffineTransform::identity(), width, height);
    PixelRect out{std::max(b.x0, d.box.x0), std::max(b.y0, d.box.y0), std::min(b.x1, d.box.x1),
                  std::min(b.y1, d.box.y1)};
    return out.empty() ? PixelRect{} : out;
}

} // namespace

bool SoftwareRenderer::findDamage(bool& whole) const {
    Pending& p = *pending_;
    p.frame.resize(p.quads.size());
    for (size_t i = 0; i < p.quads.size(); ++i) {
        const Batch& b = p.batches[p.quadBatch[i]];
        DrawnQuad& d = p.frame[i];
        d.quad = p.quads[i];
        d.view = b.view;
        d.texture = b.texture ? b.texture->id() : 0;
    }
    whole = true;
    p.redraw.clear();
    bool comparable = trackDamage_ && p.clear && p.shownValid && p.shownClear == p.clearValue;
    // At rest nothing below is needed: the lists are the same.
    if (comparable && p.shown.size() == p.frame.size() &&
        std::equal(p.frame.begin(), p.frame.end(), p.shown.begin(),
                   [](const DrawnQuad& a, const DrawnQuad& b) { return a.sameDrawing(b); }))
        return false;
    VisibleMemo memo;
    for (size_t i = 0; i < p.quads.size(); ++i) {
        DrawnQuad& d = p.frame[i];
        d.box = quadBox(d.quad, d.view, width_, height_);
        d.box = visibleBox(d, p.batches[p.quadBatch[i]].texture, p.visible, memo, width_, height_);
    }
    size_t unchanged = 0;
    if (comparable) {
        p.redraw = damageBetween(p.shown, p.frame, &unchanged);
        if (p.redraw.empty()) return false;
        int64_t area = 0;
        for (const PixelRect& r : p.redraw)
            area += r.area();
        // Past half the picture, one pass over everything costs less than many clipped ones.
        whole = area * 2 > int64_t(width_) * height_;
    }
    p.underlayQuads = 0;
    if (whole) {
        p.redraw.assign(1, PixelRect{0, 0, width_, height_});
        p.underlay.forget();
    } else {
        p.underlayQuads = p.underlay.begin(unchanged, width_, height_);
        if (p.underlayQuads > 0) {
            // Whole tiles, so that each redraw leaves tiles it can copy back next time.
            for (PixelRect& r : p.redraw)
                r = p.underlay.aligned(r);
            makeDisjoint(p.redraw);
        }
        p.restore.resize(p.redraw.size());
        for (size_t i = 0; i < p.redraw.size(); ++i)
            p.restore[i] = p.underlay.holds(p.redraw[i]);
    }
    addDamage(p.redraw);
    return true;
}

void SoftwareRenderer::addDamage(const std::vector<PixelRect>& rects) const {
    damage_.insert(damage_.end(), rects.begin(), rects.end());
    // A window that has not shown several frames gets their union, kept small.
    if (damage_.size() > 1) makeDisjoint(damage_, 16);
}

} // namespace eng
