// The rasteriser's own rules, on quads given straight in pixels: no pixel drawn twice or
// skipped where quads or triangles meet, clipping at the framebuffer's edges, and the no-border
// fitting of the design area to different windows.
#include "render_test_support.h"

#include "engine/base/Ref.h"
#include "engine/render/GLView.h"
#include "engine/render/software/SoftwareRenderer.h"

#include "engine/render/software/Spans.h"

#include <cmath>
#include <cstring>
#include <random>

using namespace eng;
using namespace rendertest;

namespace {

// Pixel space (y down) straight through: the view transform is the identity.
Quad box(float x0, float y0, float x1, float y1, Color4B c) {
    Quad q;
    q.bl = {{x0, y1}, {0, 1}, c};
    q.br = {{x1, y1}, {1, 1}, c};
    q.tl = {{x0, y0}, {0, 0}, c};
    q.tr = {{x1, y0}, {1, 0}, c};
    return q;
}

TEST(Raster, TranslucentPiecesMeetWithoutGapsOrDoubleBlending) {
    struct Case {
        const char* what;
        std::vector<Quad> quads;
    };
    Color4B half{255, 255, 255, 128};
    Quad uneven = box(10, 10, 50, 50, half);
    uneven.tr.color.a = 127; // a colour that varies: drawn as two triangles
    Quad tilted = box(10, 10, 50, 50, half);
    tilted.tr.pos.x += 0.3f; // not a parallelogram: two triangles too
    Case cases[] = {
        {"side by side at a fractional edge",
         {box(9.6f, 10, 30.3f, 50, half), box(30.3f, 10, 50.4f, 50, half)}},
        {"stacked at a fractional edge", {box(10, 9.6f, 50, 30.3f, half), box(10, 30.3f, 50, 50.4f, half)}},
        {"two triangles of varying colour", {uneven}},
        {"two triangles of a skewed quad", {tilted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftwareRenderer r(64, 64);
        r.beginFrame();
        r.drawQuads(nullptr, c.quads.data(), c.quads.size());
        for (int y = 11; y < 49; ++y)
            for (int x = 11; x < 49; ++x) {
                Color4B p = r.pixelAt(x, y);
                // One layer of ~half white over black; two layers would be ~191, a gap 0.
                ASSERT_GE(p.r, 120) << x << "," << y;
                ASSERT_LE(p.r, 136) << x << "," << y;
            }
    }
}

TEST(Raster, QuadsAreClippedToTheFramebuffer) {
    SoftwareRenderer r(40, 30);
    r.beginFrame();
    // Larger than the framebuffer on every side and turned: all of it is covered.
    Quad big;
    big.bl = {{-100, 20}, {0, 1}, kRed};
    big.br = {{20, 140}, {1, 1}, kRed};
    big.tl = {{20, -100}, {0, 0}, kRed};
    big.tr = {{140, 20}, {1, 0}, kRed};
    r.drawQuads(nullptr, &big, 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_TRUE(near(r.pixelAt(x, y), kRed)) << x << "," << y;
    // Wholly outside, huge, degenerate or not a number: nothing drawn, nothing broken.
    r.beginFrame();
    Quad off[] = {box(-50, -50, -10, -10, kGreen),
                  box(45, 0, 90, 30, kGreen),
                  box(0, 31, 40, 90, kGreen),
                  box(5, 5, 5, 25, kGreen),
                  box(1e30f, 1e30f, 2e30f, 2e30f, kGreen),
                  box(1e30f, 5, 2e30f, 25, kGreen), // rows inside, columns far to the right
                  box(-2e30f, 5, -1e30f, 25, kGreen),
                  box(NAN, 0, 10, 10, kGreen)};
    Texture2D* tex = solid(8, 8, kGreen);
    r.drawQuads(nullptr, off, std::size(off));
    r.drawQuads(tex, off, std::size(off));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_TRUE(near(r.pixelAt(x, y), kBlack)) << x << "," << y;
}

TEST(Raster, OneToOneTextureCopiesItsTexelsExactly) {
    std::vector<uint8_t> px(16 * 16 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        uint8_t v = uint8_t(i * 7 % 251);
        px[i] = px[i + 1] = px[i + 2] = v;
        px[i + 3] = 255;
    }
    Texture2D* tex = Texture2D::createWithPixels(16, 16, px);
    SoftwareRenderer r(32, 32);
    r.beginFrame();
    Quad q = box(8, 4, 24, 20, kWhite);
    r.drawQuads(tex, &q, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(r.pixelAt(8 + x, 4 + y).r, px[(size_t(y) * 16 + size_t(x)) * 4]) << x << "," << y;
}

// The design area (960 x 640) fitted with no border: scaled by the larger ratio, centred, the
// overflow cut. Each probe is a small square at a design point and where it must show up.
TEST(Raster, NoBorderFittingPlacesTheDesignArea) {
    struct Case {
        int w, h;
        float scale; // worked out by hand: max(w / 960, h / 640)
        Vec2 design;
        bool visible;
    } cases[] = {
        {960, 640, 1.0f, {480, 320}, true},
        {960, 640, 1.0f, {2, 2}, true},
        {960, 640, 1.0f, {958, 638}, true},
        {1136, 640, 1136 / 960.0f, {480, 320}, true},
        {1136, 640, 1136 / 960.0f, {2, 320}, true},    // left edge touches the window's left edge
        {1136, 640, 1136 / 960.0f, {958, 320}, true},  // and the right
        {1136, 640, 1136 / 960.0f, {480, 30}, false},  // the bottom 50 design units are cut
        {1136, 640, 1136 / 960.0f, {480, 610}, false}, // and the top 50
        {1136, 640, 1136 / 960.0f, {480, 70}, true},
        {1024, 768, 1.2f, {480, 320}, true},
        {1024, 768, 1.2f, {480, 2}, true},
        {1024, 768, 1.2f, {480, 638}, true},
        {1024, 768, 1.2f, {20, 320}, false}, // 53.3 cut each side
        {1024, 768, 1.2f, {940, 320}, false},
        {1024, 768, 1.2f, {60, 320}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " at " << c.design.x << "," << c.design.y);
        GLView* view = GLView::createWithFrameSize("Music", Size(float(c.w), float(c.h)));
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
        SoftwareRenderer r;
        r.followView(view);
        r.beginFrame();
        ASSERT_EQ(r.width(), c.w);
        ASSERT_EQ(r.height(), c.h);
        Quad q;
        Vec2 d = c.design;
        q.bl = {{d.x - 2, d.y - 2}, {}, kGreen};
        q.br = {{d.x + 2, d.y - 2}, {}, kGreen};
        q.tl = {{d.x - 2, d.y + 2}, {}, kGreen};
        q.tr = {{d.x + 2, d.y + 2}, {}, kGreen};
        r.drawQuads(nullptr, &q, 1);
        r.followView(nullptr);
        int greens = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                greens += r.pixelAt(x, y).g == 255;
        if (!c.visible) {
            EXPECT_EQ(greens, 0);
            continue;
        }
        float px = (d.x - 480) * c.scale + c.w / 2.0f;
        float py = c.h / 2.0f - (d.y - 320) * c.scale;
        EXPECT_TRUE(near(r.pixelAt(int(px), int(py)), kGreen)) << px << "," << py;
        EXPECT_NEAR(greens, 16 * c.scale * c.scale, 10 * c.scale);
    }
    AutoreleasePool::instance().drain();
}

} // namespace

namespace {

// The eight-pixel loop and the portable one must agree to the bit on a busy, varied frame.
TEST(Raster, WideAndPortableLoopsDrawTheSamePixels) {
    std::vector<uint8_t> px(37 * 23 * 4);
    std::mt19937 rng(3);
    for (size_t i = 0; i < px.size(); i += 4) {
        uint8_t a = uint8_t(rng() % 4 == 0 ? 0 : rng() % 256);
        for (int c = 0; c < 3; ++c)
            px[i + c] = uint8_t(a ? rng() % (a + 1) : 0);
        px[i + 3] = a;
    }
    Texture2D* tex = Texture2D::createWithPixels(37, 23, px);
    std::vector<Quad> quads;
    std::uniform_real_distribution<float> pos(-40, 240), size(3, 120), turn(0, 6.3f);
    for (int i = 0; i < 300; ++i) {
        float cx = pos(rng), cy = pos(rng), w = size(rng), h = size(rng), t = turn(rng);
        float cs = std::cos(t), sn = std::sin(t);
        auto at = [&](float x, float y) { return Vec2(cx + x * cs - y * sn, cy + x * sn + y * cs); };
        uint8_t a = uint8_t(rng() % 256);
        Color4B tint = i % 3 == 0   ? Color4B::WHITE
                       : i % 3 == 1 ? Color4B{255, 255, 255, a}
                                    : Color4B{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), a};
        Quad q;
        q.bl = {at(-w / 2, -h / 2), {-0.1f, 1.1f}, tint}; // a little outside the texture: clamped
        q.br = {at(w / 2, -h / 2), {1.1f, 1.1f}, tint};
        q.tl = {at(-w / 2, h / 2), {-0.1f, -0.1f}, tint};
        q.tr = {at(w / 2, h / 2), {1.1f, -0.1f}, tint};
        quads.push_back(q);
    }
    // Not turned and up to twice the texels per pixel across: the rows' loads instead of gathers.
    std::uniform_real_distribution<float> shrunk(37 / 2.0f, 37 / 1.05f);
    for (int i = 0; i < 100; ++i) {
        float x = pos(rng), y = pos(rng), w = shrunk(rng), h = size(rng);
        Color4B tint = i % 2 ? Color4B::WHITE : Color4B{255, 255, 255, uint8_t(rng() % 256)};
        Quad q;
        q.bl = {Vec2(x, y), {0, 1}, tint};
        q.br = {Vec2(x + w, y), {1, 1}, tint};
        q.tl = {Vec2(x, y + h), {0, 0}, tint};
        q.tr = {Vec2(x + w, y + h), {1, 0}, tint};
        quads.push_back(q);
    }
    // Not turned and larger than the art (rows of texels filtered once, kept for the next rows of
    // pixels), some reading past the texture's edges, on top of one another in every tint.
    std::uniform_real_distribution<float> grown(37 * 1.02f, 37 * 7.0f), offset(-0.2f, 0.2f);
    for (int i = 0; i < 120; ++i) {
        float x = pos(rng), y = pos(rng), w = grown(rng), h = grown(rng) * 0.6f;
        float u0 = i % 4 ? 0 : offset(rng), v0 = i % 4 ? 0 : offset(rng);
        uint8_t a = uint8_t(rng() % 256);
        Color4B tint = i % 3 == 0   ? Color4B::WHITE
                       : i % 3 == 1 ? Color4B{255, 255, 255, a}
                                    : Color4B{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), a};
        Quad q;
        q.bl = {Vec2(x, y), {u0, 1 - v0}, tint};
        q.br = {Vec2(x + w, y), {1 - u0, 1 - v0}, tint};
        q.tl = {Vec2(x, y + h), {u0, v0}, tint};
        q.tr = {Vec2(x + w, y + h), {1 - u0, v0}, tint};
        quads.push_back(q);
    }
    auto draw = [&](bool wide, int width, int height, const std::vector<Quad>& list) {
        swr::setWideSpansEnabled(wide);
        SoftwareRenderer r(width, height);
        r.beginFrame();
        r.drawQuads(tex, list.data(), list.size());
        swr::setWideSpansEnabled(true);
        return std::vector<uint8_t>(r.framebuffer(), r.framebuffer() + r.pitch() * size_t(r.height()));
    };
    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        EXPECT_EQ(a.size(), b.size());
        size_t n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            n += a[i] != b[i];
        return n;
    };
    EXPECT_EQ(differing(draw(true, 200, 160, quads), draw(false, 200, 160, quads)), 0u);
    // Rows longer than the wide loops keep, drawn over a row that fits.
    Quad across;
    across.bl = {Vec2(-3.3f, -1), {0, 1}, Color4B::WHITE};
    across.br = {Vec2(4400.7f, -1), {1, 1}, Color4B::WHITE};
    across.tl = {Vec2(-3.3f, 21), {0, 0}, Color4B::WHITE};
    across.tr = {Vec2(4400.7f, 21), {1, 0}, Color4B::WHITE};
    std::vector<Quad> wideRows = {across, quads.back()};
    EXPECT_EQ(differing(draw(true, 4500, 24, wideRows), draw(false, 4500, 24, wideRows)), 0u);
    AutoreleasePool::instance().drain();
}

} // namespace

namespace {

// Trimming sprites to their visible texels skips work only: turned, scaled, flipped and
// sheet-like quads of textures with transparent margins come out the same without it.
TEST(Raster, TrimmingTransparentMarginsChangesNoPixel) {
    std::mt19937 rng(11);
    // Visible texels only in columns 7..34 and rows 4..20, with holes; and one texture with none.
    std::vector<uint8_t> px(40 * 30 * 4, 0);
    for (int y = 4; y <= 20; ++y)
        for (int x = 7; x <= 34; ++x) {
            if (rng() % 5 == 0) continue;
            uint8_t a = uint8_t(1 + rng() % 255);
            uint8_t* t = &px[(size_t(y) * 40 + size_t(x)) * 4];
            t[0] = uint8_t(rng() % (a + 1)), t[1] = uint8_t(rng() % (a + 1)), t[2] = uint8_t(rng() % (a + 1));
            t[3] = a;
        }
    Texture2D* margins = Texture2D::createWithPixels(40, 30, px);
    Texture2D* empty = Texture2D::createWithPixels(40, 30, std::vector<uint8_t>(40 * 30 * 4, 0));
    // A visible box that touches the texture's edges, where clamping reads past them.
    std::vector<uint8_t> edge(12 * 12 * 4, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x)
            edge[(size_t(y) * 12 + size_t(x)) * 4 + 3] = edge[(size_t(y) * 12 + size_t(x)) * 4] = 200;
    Texture2D* touching = Texture2D::createWithPixels(12, 12, edge);

    struct Draw {
        Texture2D* texture;
        Quad quad;
    };
    std::vector<Draw> draws;
    std::uniform_real_distribution<float> pos(-30, 230), size(4, 160), turn(0, 6.3f), unit(0, 1);
    for (int i = 0; i < 240; ++i) {
        float cx = pos(rng), cy = pos(rng), w = size(rng), h = size(rng), t = i % 4 == 0 ? 0 : turn(rng);
        float cs = std::cos(t), sn = std::sin(t);
        auto at = [&](float x, float y) { return Vec2(cx + x * cs - y * sn, cy + x * sn + y * cs); };
        // A frame of a sheet (part of the texture), sometimes flipped, sometimes stored turned.
        float u0 = i % 3 == 0 ? -0.05f : unit(rng) * 0.4f, u1 = i % 3 == 0 ? 1.05f : 0.6f + unit(rng) * 0.4f;
        float v0 = i % 3 == 0 ? 0.0f : unit(rng) * 0.4f, v1 = i % 3 == 0 ? 1.0f : 0.6f + unit(rng) * 0.4f;
        if (i % 5 == 1) std::swap(u0, u1);
        Color4B tint = i % 2 ? Color4B::WHITE : Color4B{uint8_t(rng()), 255, uint8_t(rng()), uint8_t(rng())};
        Quad q;
        q.bl = {at(-w / 2, -h / 2), {u0, v1}, tint};
        q.br = {at(w / 2, -h / 2), {u1, v1}, tint};
        q.tl = {at(-w / 2, h / 2), {u0, v0}, tint};
        q.tr = {at(w / 2, h / 2), {u1, v0}, tint};
        if (i % 7 == 3) { // stored turned: u runs up the quad, v across it
            q.bl.uv = {u0, v0}, q.br.uv = {u0, v1}, q.tl.uv = {u1, v0}, q.tr.uv = {u1, v1};
        }
        draws.push_back({i % 11 == 5 ? empty : i % 6 == 2 ? touching : margins, q});
    }
    auto draw = [&](bool trim) {
        SoftwareRenderer r(200, 160);
        r.setTrimTransparentMargins(trim);
        r.setClearColor(Color4B{20, 90, 160, 255});
        r.beginFrame();
        for (const Draw& d : draws)
            r.drawQuads(d.texture, &d.quad, 1);
        r.endFrame();
        return std::vector<uint8_t>(r.framebuffer(), r.framebuffer() + r.pitch() * size_t(r.height()));
    };
    std::vector<uint8_t> trimmed = draw(true), whole = draw(false);
    ASSERT_EQ(trimmed.size(), whole.size());
    size_t differing = 0, drawn = 0;
    for (size_t i = 0; i < whole.size(); i += 4) {
        differing += std::memcmp(&trimmed[i], &whole[i], 4) != 0;
        drawn += whole[i] != 20 || whole[i + 1] != 90 || whole[i + 2] != 160;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(drawn, 5000u) << "the quads must cover a good part of the frame";
    AutoreleasePool::instance().drain();
}

} // namespace
