// One frame of the software renderer at 1136 x 640: 200 sprites (128 x 128 art, scaled and
// turned) and 5,000 note particles of 50 x 50 pixels, tinted and fading, as a busy screen with
// several fingers down would have them. Each runs with the renderer's threads at one per
// hardware thread (threads:0), one and two; wall time, since the bands are drawn on workers.
// Every iteration draws the same quads, so damage tracking is off (else only the first frame
// would be drawn); the pixels_per_frame counter shows each frame was drawn whole, and a frame that
// drew nothing fails the run.
#include "engine/render/Texture2D.h"
#include "engine/render/software/SoftwareRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace eng;

namespace {

// A round blob with a soft edge and transparent corners, like a note image.
Texture2D* blob(int size, Color4B c) {
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            float a = std::clamp((r - d) / 2.0f, 0.0f, 1.0f);
            uint8_t* p = &px[(size_t(y) * size + size_t(x)) * 4];
            p[0] = uint8_t(c.r * a), p[1] = uint8_t(c.g * a), p[2] = uint8_t(c.b * a),
            p[3] = uint8_t(255 * a);
        }
    Texture2D* t = Texture2D::createWithPixels(size, size, std::move(px));
    t->retain();
    return t;
}

Quad turned(float cx, float cy, float w, float h, float degrees, Color4B c) {
    float rad = degrees * 3.14159265f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
    auto at = [&](float x, float y) { return Vec2(cx + x * cs - y * sn, cy + x * sn + y * cs); };
    Quad q;
    q.bl = {at(-w / 2, -h / 2), {0, 1}, c};
    q.br = {at(w / 2, -h / 2), {1, 1}, c};
    q.tl = {at(-w / 2, h / 2), {0, 0}, c};
    q.tr = {at(w / 2, h / 2), {1, 0}, c};
    return q;
}

struct Frame {
    Texture2D* art = blob(128, {230, 180, 90, 255});
    Texture2D* note = blob(32, {255, 255, 255, 255});
    std::vector<Quad> sprites, particles;
    Frame() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(0, 1136), y(0, 640), turn(-30, 30), unit(0, 1);
        for (int i = 0; i < 200; ++i) {
            float s = 0.8f + 0.7f * unit(rng);
            sprites.push_back(
                turned(x(rng), y(rng), 128 * s, 128 * s, i % 3 ? 0 : turn(rng), Color4B::WHITE));
        }
        for (int i = 0; i < 5000; ++i) {
            Color4B tint{uint8_t(unit(rng) * 255), uint8_t(unit(rng) * 255), 255,
                         uint8_t(64 + unit(rng) * 191)};
            particles.push_back(turned(x(rng), y(rng), 50, 50, turn(rng), tint));
        }
    }
    ~Frame() {
        art->release();
        note->release();
    }
};

void draw(SoftwareRenderer& r, const Frame& f) {
    r.beginFrame();
    for (const Quad& q : f.sprites)
        r.drawQuads(f.art, &q, 1);
    r.drawQuads(f.note, f.particles.data(), f.particles.size());
    r.endFrame();
}

void frames(benchmark::State& state, const Frame& f) {
    SoftwareRenderer r(1136, 640);
    r.setThreadCount(int(state.range(0)));
    r.setDamageTracking(false);
    uint64_t first = r.pixelsDrawn();
    for (auto _ : state) {
        uint64_t before = r.pixelsDrawn();
        draw(r, f);
        benchmark::DoNotOptimize(r.framebuffer());
        if (r.pixelsDrawn() == before) {
            state.SkipWithError("a frame drew no pixel");
            break;
        }
    }
    state.counters["threads"] = r.threadCount();
    state.counters["pixels_per_frame"] =
        benchmark::Counter(double(r.pixelsDrawn() - first), benchmark::Counter::kAvgIterations);
}

void BM_FrameOfSpritesAndParticles(benchmark::State& state) {
    Frame f;
    frames(state, f);
}

void BM_SpritesOnly(benchmark::State& state) {
    Frame f;
    f.particles.clear();
    frames(state, f);
}

void BM_ParticlesOnly(benchmark::State& state) {
    Frame f;
    f.sprites.clear();
    frames(state, f);
}

#define MT_FRAME_BENCHMARK(fn)                                                                               \
    BENCHMARK(fn)->ArgName("threads")->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)
MT_FRAME_BENCHMARK(BM_FrameOfSpritesAndParticles);
MT_FRAME_BENCHMARK(BM_SpritesOnly);
MT_FRAME_BENCHMARK(BM_ParticlesOnly);

} // namespace

BENCHMARK_MAIN();
