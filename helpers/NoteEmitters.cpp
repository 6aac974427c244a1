/*
 * Builds note emitters that run without end and are switched on and off through their emission
 * rate alone. Both play functions pick one of the first three at random, set the others to zero
 * and cancel pending actions before scheduling a new one, so a delayed rate change from an earlier
 * press cannot cut into the new one. stopEmitters applies the same reset to the whole list.
 */
#include "helpers/NoteEmitters.h"

#include "engine/actions/Action.h"
#include "engine/base/Random.h"
#include "engine/render/SpriteFrame.h"

namespace {
constexpr float kBurstRate = 100;
constexpr float kSustainRate = 25;
constexpr float kBurstSeconds = 0.2f;
} // namespace

eng::ParticleSystemQuad* createNotesEmitter(const std::string& imageName) {
    // At the sustained rate of 25 a second and a life of 4 s, 100 particles are alive at once,
    // which matches this total.
    auto* e = eng::ParticleSystemQuad::createWithTotalParticles(100);
    e->setTexture(eng::TextureCache::instance().getTextureForKey(imageName));
    e->setDuration(eng::ParticleSystemQuad::DURATION_INFINITY);
    e->setGravity({0, 0});
    e->setRadialAccel(0);
    e->setTangentialAccel(0);
    e->setAngle(0);
    // 0 plus or minus 180 degrees covers the full circle; speeds likewise spread from 50 to 150.
    e->setAngleVar(180);
    e->setSpeed(100);
    e->setSpeedVar(50);
    e->setPosition(0, 0);
    e->setPosVar({0, 0});
    e->setLife(4);
    e->setLifeVar(0);
    e->setStartSize(50);
    e->setEndSize(0);
    e->setStartSpin(0);
    // 1440 degrees is four full turns over a particle's life, while its size shrinks from 50 to 0.
    e->setEndSpin(1440);
    e->setStartColor({1, 1, 1, 1});
    e->setEndColor({1, 1, 1, 1});
    e->setEmissionRate(0);
    e->setPositionType(eng::ParticleSystemQuad::PositionType::FREE);
    e->setAutoRemoveOnFinish(false);
    return e;
}

void playNotesEmitterAt(eng::Vec2 position, EmitterList* emitters, bool burst) {
    int k = eng::randomInt(0, 2);
    for (int i = 0; i < 3; ++i) {
        // The list must hold at least three emitters.
        eng::ParticleSystemQuad* e = emitters->at(size_t(i));
        e->setPosition(position);
        e->setEmissionRate(i == k ? (burst ? kBurstRate : kSustainRate) : 0);
        e->stopAllActions();
        if (i == k && burst) {
            e->runAction(
                eng::Sequence::create(eng::DelayTime::create(kBurstSeconds), eng::CallFunc::create([e] {
                                          // The rate is tested again when the delay ends, so an
                                          // emitter set to zero in the meantime stays silent
                                          // instead of starting at the sustained rate.
                                          if (e->getEmissionRate() > 0) e->setEmissionRate(kSustainRate);
                                      })));
        }
    }
}

void playNotesEmitterOnce(eng::Vec2 position, EmitterList* emitters, int rate, float duration) {
    int k = eng::randomInt(0, 2);
    for (int i = 0; i < 3; ++i) {
        eng::ParticleSystemQuad* e = emitters->at(size_t(i));
        e->setPosition(position);
        // Unlike the burst above, this rate holds until the delayed call sets it to zero.
        e->setEmissionRate(i == k ? float(rate) : 0);
        e->stopAllActions();
        if (i == k) {
            e->runAction(eng::Sequence::create(eng::DelayTime::create(duration),
                                               eng::CallFunc::create([e] { e->setEmissionRate(0); })));
        }
    }
}

void stopEmitters(EmitterList* emitters) {
    for (eng::ParticleSystemQuad* e : *emitters) {
        e->stopAllActions();
        e->setEmissionRate(0);
    }
}
