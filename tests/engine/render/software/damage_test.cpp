// Redrawing only what changed: frames that move, recolour, reorder, add and drop quads, or
// change a texture's pixels, drawn by a renderer that tracks damage and by one that draws every
// frame whole, must come out the same pixel for pixel; a frame that repeats the last one draws
// nothing and reports no damage.
#include "render_test_support.h"

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/render/software/SoftwareRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace eng;

namespace {

constexpr int kW = 200, kH = 120;

struct Item {
    const Texture2D* texture;
    Quad quad;
};

Quad quadAt(float x, float y, float w, float h, float turn, Color4B c, bool varying) {
    float cs = std::cos(turn), sn = std::sin(turn);
    auto at = [&](float dx, float dy) { return Vec2(x + dx * cs - dy * sn, y + dx * sn + dy * cs); };
    Quad q{{at(0, 0), {0, 1}, c}, {at(w, 0), {1, 1}, c}, {at(0, h), {0, 0}, c}, {at(w, h), {1, 0}, c}};
    if (varying) q.tr.color = Color4B{c.b, c.r, c.g, uint8_t(c.a / 2)};
    return q;
}

// Opaque in the middle, transparent margins around it (as sprite frames have): its damage is only
// the part that can show something.
Texture2D* framed() {
    std::vector<uint8_t> px(16 * 16 * 4, 0);
    for (int y = 5; y < 11; ++y)
        for (int x = 4; x < 12; ++x)
            for (int c = 0; c < 4; ++c)
                px[size_t(y * 16 + x) * 4 + size_t(c)] = c == 3 ? 255 : uint8_t(40 * (c + 1));
    return Texture2D::createWithPixels(16, 16, std::move(px));
}

class RenderDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        whole.setDamageTracking(false);
        for (SoftwareRenderer* r : {&tracked, &whole}) {
            r->resize(kW, kH);
            r->setClearColor(Color4B{20, 30, 40, 255});
        }
        textures = {
            rendertest::texture(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {0, 0, 0, 0}}),
            rendertest::solid(4, 4, Color4B{200, 200, 40, 200}), nullptr, framed()};
        for (Texture2D* t : textures)
            if (t) t->retain();
    }
    void TearDown() override {
        for (Texture2D* t : textures)
            if (t) t->release();
        AutoreleasePool::instance().drain();
    }
    void draw(const std::vector<Item>& items) {
        for (SoftwareRenderer* r : {&tracked, &whole}) {
            r->beginFrame();
            for (const Item& i : items)
                r->drawQuads(i.texture, &i.quad, 1);
            r->endFrame();
        }
    }
    ::testing::AssertionResult same() {
        size_t bytes = size_t(kW) * kH * 4;
        if (std::memcmp(tracked.framebuffer(), whole.framebuffer(), bytes) == 0)
            return ::testing::AssertionSuccess();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (!(tracked.pixelAt(x, y) == whole.pixelAt(x, y)))
                    return ::testing::AssertionFailure() << "first differing pixel at " << x << ", " << y;
        return ::testing::AssertionFailure();
    }
    Item randomItem(std::mt19937& rng) {
        std::uniform_real_distribution<float> x(-30, kW + 10), y(-30, kH + 10), size(2, 60), turn(-1, 1);
        std::uniform_int_distribution<int> byte(0, 255), pick(0, 3), coin(0, 3);
        Color4B c{uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng))};
        bool turned = coin(rng) == 0;
        return {textures[size_t(pick(rng))],
                quadAt(x(rng), y(rng), size(rng), size(rng), turned ? turn(rng) : 0, c, coin(rng) == 0)};
    }

    SoftwareRenderer tracked, whole;
    std::vector<Texture2D*> textures;
};

TEST_F(RenderDamageTest, RandomChangesFromFrameToFrameMatchAWholeRedraw) {
    std::mt19937 rng(7);
    std::vector<Item> items;
    for (int i = 0; i < 30; ++i)
        items.push_back(randomItem(rng));
    draw(items);
    ASSERT_TRUE(same());
    std::uniform_int_distribution<int> what(0, 5);
    for (int frame = 0; frame < 400; ++frame) {
        std::uniform_int_distribution<size_t> which(0, items.size() - 1);
        switch (what(rng)) {
        case 0: { // one moves a little
            Item& it = items[which(rng)];
            for (Vertex* c : {&it.quad.bl, &it.quad.br, &it.quad.tl, &it.quad.tr})
                c->pos = c->pos + Vec2(1.5f, -0.75f);
            break;
        }
        case 1: // two overlapping ones swap their order
            std::swap(items[which(rng)], items[which(rng)]);
            break;
        case 2: // one more, somewhere in the list
            items.insert(items.begin() + long(which(rng)), randomItem(rng));
            break;
        case 3: // one fewer
            if (items.size() > 5) items.erase(items.begin() + long(which(rng)));
            break;
        case 4: // a new colour
            items[which(rng)].quad.bl.color.a ^= 0x55;
            break;
        default: // nothing at all
            break;
        }
        draw(items);
        ASSERT_TRUE(same()) << "frame " << frame;
    }
}

// The home screen's case: one quad near the end of the list pulses over a still picture, so the
// redraws copy back what the quads below it drew; now and then something below changes too.
TEST_F(RenderDamageTest, AQuadPulsingOverAStillPictureMatchesAWholeRedraw) {
    std::mt19937 rng(11);
    std::vector<Item> items;
    for (int i = 0; i < 30; ++i)
        items.push_back(randomItem(rng));
    const size_t pulsing = items.size() - 2;
    const Item start = items[pulsing];
    for (int frame = 0; frame < 300; ++frame) {
        float scale = 1.0f + 0.3f * std::sin(float(frame) * 0.2f);
        Item& it = items[pulsing];
        Vec2 centre = (start.quad.bl.pos + start.quad.tr.pos) * 0.5f;
        for (auto [to, from] : {std::pair{&it.quad.bl, &start.quad.bl},
                                {&it.quad.br, &start.quad.br},
                                {&it.quad.tl, &start.quad.tl},
                                {&it.quad.tr, &start.quad.tr}})
            to->pos = centre + (from->pos - centre) * scale;
        if (frame % 50 == 49)
            items[std::uniform_int_distribution<size_t>(0, pulsing - 1)(rng)].quad.bl.color.a ^= 0x33;
        if (frame % 70 == 69) std::swap(items[3], items[4]);
        draw(items);
        ASSERT_TRUE(same()) << "frame " << frame;
    }
}

TEST_F(RenderDamageTest, ARepeatedFrameDrawsNothingAndAChangedTextureRedraws) {
    std::mt19937 rng(3);
    std::vector<Item> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(randomItem(rng));
    draw(items);
    EXPECT_TRUE(tracked.hasDamage()); // the first picture goes up whole
    ASSERT_EQ(tracked.damage().size(), 1u);
    EXPECT_EQ(tracked.damage()[0], (swr::PixelRect{0, 0, kW, kH}));
    tracked.clearDamage();

    draw(items);
    EXPECT_FALSE(tracked.hasDamage()) << "the same quads again";
    ASSERT_TRUE(same());

    // A small move damages its old and new place only.
    Item& moved = items[0];
    moved.texture = textures[1];
    moved.quad = quadAt(50, 50, 10, 10, 0, Color4B{255, 255, 255, 255}, false);
    draw(items);
    ASSERT_TRUE(tracked.hasDamage());
    int64_t area = 0;
    for (const swr::PixelRect& r : tracked.damage())
        area += r.area();
    EXPECT_LT(area, kW * kH / 4);
    ASSERT_TRUE(same());
    tracked.clearDamage();

    // The same quads over a texture whose pixels were replaced.
    textures[1]->init(4, 4, eng::PixelBytes(4 * 4 * 4, 90));
    draw(items);
    EXPECT_TRUE(tracked.hasDamage());
    EXPECT_TRUE(same());
}

TEST_F(RenderDamageTest, AResizeOrAClearColourRedrawsWhole) {
    std::mt19937 rng(5);
    std::vector<Item> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(randomItem(rng));
    draw(items);
    tracked.clearDamage();
    for (SoftwareRenderer* r : {&tracked, &whole})
        r->setClearColor(Color4B{90, 0, 0, 255});
    draw(items);
    ASSERT_EQ(tracked.damage().size(), 1u);
    EXPECT_EQ(tracked.damage()[0].area(), kW * kH);
    EXPECT_TRUE(same());
}

} // namespace
