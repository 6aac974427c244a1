#include "engine/render/software/SoftwareRenderer.h"

#include "engine/base/UsableCpus.h"
#include "engine/render/GLView.h"
#include "engine/render/Texture2D.h"
#include "engine/render/software/Pending.h"
#include "engine/render/software/Shapes.h"
#include "engine/render/software/Spans.h"
#include "engine/render/software/Underlay.h"
#include "engine/render/software/VisibleBoxes.h"
#include "engine/render/software/Workers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

namespace eng {

static_assert(std::endian::native == std::endian::little, "pixels are packed as little-endian RGBA words");

using namespace swr;

namespace {

bool finite(float v) {
    return std::isfinite(v);
}

bool usable(const Texture2D* t) {
    return !t || (t->width() > 0 && t->height() > 0 &&
                  t->pixels().size() >= size_t(t->width()) * size_t(t->height()) * 4);
}

// Work items: quads are set up in chunks, pixels drawn in bands.
constexpr size_t kQuadsPerChunk = 64;
constexpr int kMinBandRows = 8, kMaxBandRows = 64;
// A frame has some 40 bands at most: more threads than this would only wait.
constexpr int kMaxDefaultThreads = 16;

} // namespace

using swr::Shape;

SoftwareRenderer::SoftwareRenderer() : pending_(std::make_unique<Pending>()) {}

SoftwareRenderer::SoftwareRenderer(int width, int height) : SoftwareRenderer() {
    resize(width, height);
}

SoftwareRenderer::~SoftwareRenderer() {
    dropPending();
}

void SoftwareRenderer::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        pixels_.assign(size_t(width) * size_t(height), 0);
        pending_->shownValid = false;
        pending_->underlay.forget();
        damage_.assign(1, PixelRect{0, 0, width, height});
    }
    clear(clearColor_);
}

void SoftwareRenderer::clear(Color4B c) {
    // Whatever was pending would be painted over: the frame starts again from this colour.
    dropPending();
    float a = c.a / 255.0f;
    pending_->clear = true;
    pending_->clearValue = pack(toByte(c.r * a), toByte(c.g * a), toByte(c.b * a), c.a);
}

void SoftwareRenderer::beginFrame() {
    if (followed_) {
        Size frame = followed_->getFrameSize();
        int w = int(std::lround(frame.width)), h = int(std::lround(frame.height));
        if (w != width_ || h != height_) resize(w, h);
        view_ = followed_->designToWindow();
    }
    clear(clearColor_);
}

void SoftwareRenderer::setThreadCount(int threads) {
    threads = std::max(threads, 0);
    if (threads == threads_) return;
    threads_ = threads;
    pending_->workers.reset(); // made again, at the new size, by the next frame
}

int SoftwareRenderer::threadCount() const {
    if (threads_ > 0) return threads_;
    // The CPUs this process may use (taskset, cgroups' cpusets), not all the machine has: a
    // thread more than those only takes turns with the others.
    return std::clamp(usableCpuCount(), 1, kMaxDefaultThreads);
}

void SoftwareRenderer::setDamageTracking(bool on) {
    trackDamage_ = on;
    pending_->shownValid = false;
    pending_->underlay.forget();
}

uint64_t SoftwareRenderer::pixelsDrawn() const {
    finishFrame();
    return pending_->pixelsDrawn.load(std::memory_order_relaxed);
}

Color4B SoftwareRenderer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B{0, 0, 0, 0};
    finishFrame();
    uint32_t p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
    return Color4B{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}

void SoftwareRenderer::drawQuads(const Texture2D* texture, const Quad* quads, size_t count) {
    if (!quads || count == 0 || pixels_.empty()) return;
    if (!usable(texture)) return;
    Pending& p = *pending_;
    if (texture) const_cast<Texture2D*>(texture)->retain();
    p.batches.push_back(Batch{texture, view_, swr::wideSpansEnabled()});
    p.quads.insert(p.quads.end(), quads, quads + count);
    p.quadBatch.insert(p.quadBatch.end(), count, uint32_t(p.batches.size() - 1));
}

void SoftwareRenderer::dropPending() {
    Pending& p = *pending_;
    for (const Batch& b : p.batches)
        if (b.texture) const_cast<Texture2D*>(b.texture)->release();
    p.batches.clear();
    p.quads.clear();
    p.quadBatch.clear();
    p.clear = false;
}

void SoftwareRenderer::finishFrame() const {
    Pending& p = *pending_;
    if (!p.clear && p.quads.empty()) return;
    if (pixels_.empty()) {
        const_cast<SoftwareRenderer*>(this)->dropPending();
        return;
    }
    if (!findDamage(p.wholeFrame)) {
        // The same picture as the last: nothing to draw, no worker to wake.
        const_cast<SoftwareRenderer*>(this)->dropPending();
        return;
    }
    // A small redraw is quicker on this thread than the wake-up of the others. Copying kept
    // pixels back costs a fraction of drawing them.
    int64_t redrawn = 0;
    for (size_t i = 0; i < p.redraw.size(); ++i)
        redrawn += !p.wholeFrame && p.underlayQuads > 0 && p.restore[i] ? p.redraw[i].area() / 8
                                                                        : p.redraw[i].area();
    bool onCaller = !p.wholeFrame && redrawn * 8 < int64_t(width_) * height_;
    if (!onCaller && !p.workers) p.workers = std::make_unique<swr::Workers>(threadCount());
    auto forEach = [&](int count, auto& fn) {
        if (onCaller)
            for (int i = 0; i < count; ++i)
                fn(i);
        else
            p.workers->forEach(count, fn, &betweenPieces_);
    };
    const std::thread::id caller = std::this_thread::get_id();
    auto lookBetween = [&] {
        if (betweenPieces_ && std::this_thread::get_id() == caller) betweenPieces_();
    };
    int threads = onCaller ? 1 : p.workers->threads();

    size_t slots = p.quads.size() * 2;
    if (p.shapes.size() < slots) {
        p.shapes.resize(slots);
        p.rows.resize(slots);
    }
    Shape* shapes = p.shapes.data();
    // Once before the setting up (what came during the scene walk), then between the caller's
    // pieces and while it waits for the other threads'.
    if (betweenPieces_) betweenPieces_();
    auto prepare = [&](int chunk) {
        swr::VisibleMemo memo;
        size_t end = std::min(p.quads.size(), size_t(chunk + 1) * kQuadsPerChunk);
        for (size_t i = size_t(chunk) * kQuadsPerChunk; i < end; ++i) {
            if (!p.wholeFrame && std::none_of(p.redraw.begin(), p.redraw.end(), [&](const PixelRect& r) {
                    return r.overlaps(p.frame[i].box);
                })) {
                p.rows[2 * i] = p.rows[2 * i + 1] = RowRange{};
                continue;
            }
            prepareQuad(i, shapes, memo);
        }
        lookBetween();
    };
    forEach(int((p.quads.size() + kQuadsPerChunk - 1) / kQuadsPerChunk), prepare);

    // About four bands per thread: a thread that finishes early takes another, and the last
    // round of bands still keeps most threads busy. One thread takes tall bands (cache-sized).
    int quarterShare = threads * 4;
    int bandRows = std::clamp((height_ + quarterShare - 1) / quarterShare, kMinBandRows, kMaxBandRows);
    int bands = (height_ + bandRows - 1) / bandRows;
    binShapes(slots, bands, bandRows);
    auto band = [&](int b) {
        drawBand(b, bandRows);
        lookBetween();
    };
    forEach(bands, band);
    if (!p.wholeFrame && p.underlayQuads > 0)
        for (size_t i = 0; i < p.redraw.size(); ++i)
            if (!p.restore[i]) p.underlay.keep(p.redraw[i]);

    // This picture is what the next frame is compared with, if it is a whole one.
    std::swap(p.frame, p.shown);
    p.shownValid = trackDamage_ && p.clear;
    p.shownClear = p.clearValue;
    const_cast<SoftwareRenderer*>(this)->dropPending();
}

void SoftwareRenderer::prepareQuad(size_t index, Shape* shapes, swr::VisibleMemo& memo) const {
    Pending& p = *pending_;
    const Quad& q = p.quads[index];
    const Batch& batch = p.batches[p.quadBatch[index]];
    RowRange* rows = &p.rows[2 * index];
    rows[0] = rows[1] = RowRange{};
    Shape* out = shapes + 2 * index;
    if (!usable(batch.texture)) return; // set up again since it was handed over

    const Vertex* src[4] = {&q.bl, &q.br, &q.tr, &q.tl}; // around the outline
    Vert v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 pt = batch.view.apply(src[i]->pos);
        const Color4B& c = src[i]->color;
        float a = c.a / 255.0f;
        v[i] = Vert{pt.x, pt.y, src[i]->uv.x, src[i]->uv.y, c.r * a, c.g * a, c.b * a, float(c.a)};
        if (!finite(pt.x) || !finite(pt.y) || !finite(v[i].u) || !finite(v[i].v)) return;
    }
    if (q.bl.color.a == 0 && q.br.color.a == 0 && q.tl.color.a == 0 && q.tr.color.a == 0) return;

    bool uniform = q.bl.color == q.br.color && q.bl.color == q.tl.color && q.bl.color == q.tr.color;
    // One affine map covers the whole quad when it is a parallelogram in both position and uv
    // (every sprite and particle); anything else is drawn as two triangles.
    const Vert &bl = v[0], &br = v[1], &tr = v[2], &tl = v[3];
    bool parallelogram =
        std::fabs(bl.x + tr.x - br.x - tl.x) < 0.01f && std::fabs(bl.y + tr.y - br.y - tl.y) < 0.01f &&
        std::fabs(bl.u + tr.u - br.u - tl.u) < 1e-5f && std::fabs(bl.v + tr.v - br.v - tl.v) < 1e-5f;
    if (parallelogram && uniform) {
        Vert trimmed[4];
        const Vert* trim = nullptr;
        if (batch.texture && trimMargins_) {
            swr::Trim t = swr::trimToVisible(v, *batch.texture, p.visible, memo, trimmed);
            if (t == swr::Trim::Nothing) return;
            if (t == swr::Trim::Part) trim = trimmed;
        }
        if (swr::setUpConvex(out[0], rows[0], batch.texture, v, 4, true, height_, trim))
            out[0].base.wide = batch.wide;
        return;
    }
    Vert a[3] = {bl, br, tl};
    Vert b[3] = {br, tr, tl};
    if (swr::setUpConvex(out[0], rows[0], batch.texture, a, 3, uniform, height_))
        out[0].base.wide = batch.wide;
    if (swr::setUpConvex(out[1], rows[1], batch.texture, b, 3, uniform, height_))
        out[1].base.wide = batch.wide;
}

void SoftwareRenderer::binShapes(size_t slots, int bands, int bandRows) const {
    // Counted first, then placed: the lists keep the drawing order and need no reallocation once
    // the frame's size is reached.
    Pending& p = *pending_;
    p.bandStart.assign(size_t(bands) + 1, 0);
    size_t total = 0;
    for (size_t i = 0; i < slots; ++i) {
        const RowRange& r = p.rows[i];
        if (r.begin >= r.end) continue;
        for (int b = r.begin / bandRows, last = (r.end - 1) / bandRows; b <= last; ++b)
            ++p.bandStart[size_t(b) + 1];
        total += size_t((r.end - 1) / bandRows - r.begin / bandRows + 1);
    }
    for (int b = 0; b < bands; ++b)
        p.bandStart[size_t(b) + 1] += p.bandStart[size_t(b)];
    if (p.bandShapes.size() < total) p.bandShapes.resize(total);
    std::vector<uint32_t>& fill = p.bandFill;
    fill.assign(p.bandStart.begin(), p.bandStart.end() - 1);
    for (size_t i = 0; i < slots; ++i) {
        const RowRange& r = p.rows[i];
        if (r.begin >= r.end) continue;
        for (int b = r.begin / bandRows, last = (r.end - 1) / bandRows; b <= last; ++b)
            p.bandShapes[fill[size_t(b)]++] = uint32_t(i);
    }
}

void SoftwareRenderer::drawBand(int band, int bandRows) const {
    const Pending& p = *pending_;
    int r0 = band * bandRows, r1 = std::min(height_, r0 + bandRows);
    uint32_t* pixels = pixels_.data();
    const RowRange* rows = p.rows.data();
    const Shape* shapes = p.shapes.data();
    int64_t drawn = 0;
    if (!p.wholeFrame) {
        // Only the damaged rectangles, each cleared and drawn again clipped to itself; they do not
        // overlap, so no pixel is blended twice. Below the first changed quads, the kept pixels
        // are copied back where they are valid, and kept where they are not yet.
        swr::Underlay& kept = pending_->underlay;
        const uint32_t split = uint32_t(p.underlayQuads * 2); // shape slots of the kept quads
        const uint32_t first = p.bandStart[size_t(band)], end = p.bandStart[size_t(band) + 1];
        auto drawShapes = [&](const PixelRect& r, int y0, int y1, bool below) {
            for (uint32_t k = first; k < end; ++k) {
                uint32_t i = p.bandShapes[k];
                if ((i < split) != below) continue;
                if (!p.frame[i / 2].box.overlaps(r)) continue;
                drawn += swr::drawRows(shapes[i], std::max(rows[i].begin, y0), std::min(rows[i].end, y1),
                                       pixels, width_, r.x0, r.x1);
            }
        };
        for (size_t ri = 0; ri < p.redraw.size(); ++ri) {
            const PixelRect& r = p.redraw[ri];
            int y0 = std::max(r.y0, r0), y1 = std::min(r.y1, r1);
            if (y0 >= y1) continue;
            if (split > 0 && p.restore[ri]) {
                kept.restore(r, y0, y1, pixels);
            } else {
                if (p.clear)
                    for (int y = y0; y < y1; ++y)
                        fillPixels(pixels + size_t(y) * size_t(width_) + size_t(r.x0), size_t(r.x1 - r.x0),
                                   p.clearValue);
                drawShapes(r, y0, y1, true);
                if (split > 0) kept.save(r, y0, y1, pixels);
            }
            drawShapes(r, y0, y1, false);
        }
        pending_->pixelsDrawn.fetch_add(uint64_t(drawn), std::memory_order_relaxed);
        return;
    }
    if (p.clear)
        fillPixels(pixels + size_t(r0) * size_t(width_), size_t(r1 - r0) * size_t(width_), p.clearValue);
    for (uint32_t k = p.bandStart[size_t(band)], end = p.bandStart[size_t(band) + 1]; k < end; ++k) {
        uint32_t i = p.bandShapes[k];
        if (k + 1 < end) {
            // The next shape is elsewhere in a large array: start fetching it while this one draws.
            const char* next = reinterpret_cast<const char*>(&shapes[p.bandShapes[k + 1]]);
            for (size_t line = 0; line < sizeof(Shape); line += 64)
                __builtin_prefetch(next + line);
        }
        drawn +=
            swr::drawRows(shapes[i], std::max(rows[i].begin, r0), std::min(rows[i].end, r1), pixels, width_);
    }
    pending_->pixelsDrawn.fetch_add(uint64_t(drawn), std::memory_order_relaxed);
}

} // namespace eng
