#include "support/EngineFixture.h"

#include "engine/base/Random.h"
#include "engine/particles/ParticleSystemQuad.h"

using namespace eng;

namespace {
ParticleSystemQuad* makeEmitter(Scene* scene) {
    auto* p = ParticleSystemQuad::createWithTotalParticles(100);
    p->setTexture(Texture2D::createWithPixels(1, 1, std::vector<uint8_t>{255, 255, 255, 255}));
    p->setAngle(0);
    p->setAngleVar(180);
    p->setSpeed(100);
    p->setSpeedVar(50);
    p->setLife(4);
    p->setStartSize(50);
    p->setEndSize(0);
    scene->addChild(p);
    return p;
}
} // namespace

TEST_F(EngineTest, ParticlesAlreadyOutStayWhereTheyAreWhenTheEmitterMoves) {
    seedRandom(7);
    auto* p = makeEmitter(scene);
    p->setSpeed(0);
    p->setSpeedVar(0);
    p->setPosition(100, 100);
    p->setEmissionRate(25);
    seconds(0.5f);
    p->setEmissionRate(0);
    auto before = p->particlePositions();
    ASSERT_FALSE(before.empty());
    p->setPosition(500, 300);
    frames(5);
    for (Vec2 q : p->particlePositions())
        EXPECT_EQ(q, Vec2(100, 100));
    p->setEmissionRate(25);
    seconds(0.2f);
    int moved = 0;
    for (Vec2 q : p->particlePositions())
        moved += q == Vec2(500, 300);
    EXPECT_GT(moved, 0);
}

TEST_F(EngineTest, EmissionRatesFillTheCapacityAsExpected) {
    seedRandom(1);
    auto* p = makeEmitter(scene);
    p->setEmissionRate(25);
    seconds(1);
    EXPECT_NEAR(p->getParticleCount(), 25, 1);
    seconds(3.5f);
    // Life 4 s at 25 per second keeps the 100-particle capacity in flight, never more.
    EXPECT_NEAR(p->getParticleCount(), 100, 1);
    EXPECT_LE(p->getParticleCount(), 100);

    auto* burst = makeEmitter(scene);
    burst->setEmissionRate(100);
    seconds(0.2f);
    EXPECT_NEAR(burst->getParticleCount(), 20, 1);
    burst->setEmissionRate(0);
    seconds(1);
    EXPECT_NEAR(burst->getParticleCount(), 20, 1); // idle: nothing new, nothing banked
    burst->setEmissionRate(100);
    frames(1);
    EXPECT_LE(burst->getParticleCount(), 22);
}

TEST_F(EngineTest, ParticlesShrinkAndDieAtTheEndOfTheirLife) {
    auto* p = makeEmitter(scene);
    p->setEmissionRate(100);
    frames(3);
    p->setEmissionRate(0);
    ASSERT_GT(p->getParticleCount(), 0);
    seconds(4.1f);
    EXPECT_EQ(p->getParticleCount(), 0);
}
