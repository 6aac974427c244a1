#pragma once
// Draws quads into a CPU framebuffer of the window's pixel size. The window's SDL backend shows
// it, headless runs save it as PNG. Quads are mapped from design space to pixels through the
// view transform, filled with a top-left rule at pixel centres, sampled bilinearly (clamped to
// the texture's edges), tinted by their vertex colours and blended premultiplied "over".
// Rasterising waits for the end of the frame and then runs in bands on a few threads. A frame
// that draws what the last one drew is not drawn again; one that differs in a few quads redraws
// only the rectangles they cover, old place and new (software/Damage.h).
#include "engine/math/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/software/Damage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GLView;

namespace swr {
class Workers;
struct Shape;
struct VisibleMemo;
} // namespace swr

class SoftwareRenderer : public Renderer {
public:
    SoftwareRenderer();
    SoftwareRenderer(int width, int height);
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    // Reallocates only when the size changes; contents are cleared.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Design space to framebuffer pixels (origin top-left, y down). Quads take the transform in
    // force when they are handed to drawQuads.
    void setViewTransform(const AffineTransform& t) { view_ = t; }
    const AffineTransform& viewTransform() const { return view_; }
    // Follows a view: every beginFrame() takes its frame size and fitting. Not retained; pass null
    // before the view goes away.
    void followView(const GLView* view) { followed_ = view; }

    // Threads that rasterise a frame, the caller included; 0 (the default) means one per CPU the
    // process may run on (its affinity), up to 16. Output is the same whatever the count.
    void setThreadCount(int threads);
    int threadCount() const;

    // Textured sprites are trimmed to the part that can show a non-transparent texel (on by
    // default); the pixels are the same either way, trimming only skips work.
    void setTrimTransparentMargins(bool on) { trimMargins_ = on; }

    // On by default: frames redraw only where they differ from the last one drawn (after a clear),
    // with the same pixels as a full redraw. Off: every frame is drawn whole.
    void setDamageTracking(bool on);

    // The rectangles that changed since clearDamage(), for a window to show only those; the
    // whole framebuffer after a resize. Finishes a frame still pending.
    bool hasDamage() const override {
        finishFrame();
        return !damage_.empty();
    }
    const std::vector<swr::PixelRect>& damage() const {
        finishFrame();
        return damage_;
    }
    void clearDamage() { damage_.clear(); }

    void setClearColor(Color4B c) { clearColor_ = c; }
    void clear(Color4B c);

    // A frame is recorded from beginFrame() and drawn at endFrame(), in horizontal bands spread
    // over the threads. Anything that reads pixels first finishes a frame still pending.
    void beginFrame() override;
    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count) override;
    void endFrame() override {
        if (finishAtEndFrame_) finishFrame();
    }
    // Off: endFrame() only records, and the frame is drawn by finish() or by the first reader, so
    // a caller can do other work (take input) between the scene's draw and its rasterising.
    void setFinishAtEndFrame(bool on) { finishAtEndFrame_ = on; }
    void finish() const { finishFrame(); }
    // Called on the thread that finishes a frame between the pieces it sets up and draws itself,
    // and while it waits for the other threads' last pieces (about every tenth of a millisecond
    // on a busy frame, not at all on a still one): a window loop looks for input there, so a
    // touch need not wait for the whole frame. It must not use this renderer.
    void setBetweenPieces(std::function<void()> fn) { betweenPieces_ = std::move(fn); }

    // Pixels the quads' spans have drawn since the renderer was made (clears and kept pixels
    // copied back not counted): what a benchmark shows to prove its frames were drawn.
    uint64_t pixelsDrawn() const;

    // Premultiplied RGBA, 4 bytes per pixel in memory order R, G, B, A, rows top to bottom.
    const uint8_t* framebuffer() const {
        finishFrame();
        return reinterpret_cast<const uint8_t*>(pixels_.data());
    }
    size_t pitch() const { return size_t(width_) * 4; }
    // One pixel (premultiplied); transparent black outside the framebuffer.
    Color4B pixelAt(int x, int y) const;

    // Writes the framebuffer as an RGBA PNG (straight alpha). False with a reason on failure.
    bool savePNG(const std::string& path, std::string* error = nullptr) const;

private:
    struct Batch {
        const Texture2D* texture; // retained until the frame is drawn
        AffineTransform view;
        bool wide;
    };
    struct Pending;

    // Draws what was recorded; logically const, since readers only see the finished frame.
    void finishFrame() const;
    void dropPending();
    void prepareQuad(size_t index, swr::Shape* shapes, swr::VisibleMemo& memo) const;
    void binShapes(size_t slots, int bands, int bandRows) const;
    void drawBand(int band, int bandRows) const;
    // Sets this frame's drawn quads and the rectangles to redraw; false when nothing changed.
    bool findDamage(bool& whole) const;
    void addDamage(const std::vector<swr::PixelRect>& rects) const;

    int width_ = 0, height_ = 0;
    mutable std::vector<uint32_t> pixels_;
    AffineTransform view_;
    const GLView* followed_ = nullptr;
    Color4B clearColor_{0, 0, 0, 255};
    int threads_ = 0;
    bool trimMargins_ = true;
    bool trackDamage_ = true;
    bool finishAtEndFrame_ = true;
    std::function<void()> betweenPieces_;
    mutable std::vector<swr::PixelRect> damage_;
    // The recorded frame and the pool; heap-held so const readers can finish the frame.
    std::unique_ptr<Pending> pending_;
};

} // namespace eng
