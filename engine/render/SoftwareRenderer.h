#pragma once
// Draws quads into a CPU framebuffer of the window's pixel size. The window's SDL backend shows
// it, headless runs save it as PNG. Quads are mapped from design space to pixels through the
// view transform, filled with a top-left rule at pixel centres, sampled bilinearly (clamped to
// the texture's edges), tinted by their vertex colours and blended premultiplied "over".
#include "engine/math/Geometry.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class GLView;

class SoftwareRenderer : public Renderer {
public:
    SoftwareRenderer() = default;
    SoftwareRenderer(int width, int height) { resize(width, height); }

    // Reallocates only when the size changes; contents are cleared.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Design space to framebuffer pixels (origin top-left, y down).
    void setViewTransform(const AffineTransform& t) { view_ = t; }
    const AffineTransform& viewTransform() const { return view_; }
    // Follows a view: every beginFrame() takes its frame size and fitting. Not retained; pass null
    // before the view goes away.
    void followView(const GLView* view) { followed_ = view; }

    void setClearColor(Color4B c) { clearColor_ = c; }
    void clear(Color4B c);

    void beginFrame() override;
    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count) override;

    // Premultiplied RGBA, 4 bytes per pixel in memory order R, G, B, A, rows top to bottom.
    const uint8_t* framebuffer() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }
    size_t pitch() const { return size_t(width_) * 4; }
    // One pixel (premultiplied); transparent black outside the framebuffer.
    Color4B pixelAt(int x, int y) const;

    // Writes the framebuffer as an RGBA PNG (straight alpha). False with a reason on failure.
    bool savePNG(const std::string& path, std::string* error = nullptr) const;

private:
    struct Vert {
        float x, y, u, v;
        float r, g, b, a; // premultiplied, 0..255
    };
    void drawQuad(const Texture2D* texture, const Quad& q);
    void fillConvex(const Texture2D* texture, const Vert* verts, int count, bool uniformColor);

    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    AffineTransform view_;
    const GLView* followed_ = nullptr;
    Color4B clearColor_{0, 0, 0, 255};
};

} // namespace eng
