#pragma once
// Quad particle system in gravity mode. Particles live in the emitter's parent space: once
// emitted they stay where they are when the emitter moves (free position type).
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {

class ParticleSystemQuad : public Node {
public:
    static constexpr float DURATION_INFINITY = -1;
    enum class PositionType { FREE, RELATIVE };

    static ParticleSystemQuad* createWithTotalParticles(int capacity);
    bool init(int capacity);
    ~ParticleSystemQuad() override;

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    int getTotalParticles() const { return capacity_; }
    int getParticleCount() const { return int(particles_.size()); }

    // Emitter settings; a value with a variance is drawn per particle from value +- variance.
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setGravity(Vec2 g) { gravity_ = g; }
    void setRadialAccel(float a) { radialAccel_ = a; }
    void setRadialAccelVar(float a) { radialAccelVar_ = a; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    void setTangentialAccelVar(float a) { tangentialAccelVar_ = a; }
    void setAngle(float a) { angle_ = a; }
    void setAngleVar(float a) { angleVar_ = a; }
    void setSpeed(float s) { speed_ = s; }
    void setSpeedVar(float s) { speedVar_ = s; }
    void setPosVar(Vec2 v) { posVar_ = v; }
    void setLife(float l) { life_ = l; }
    void setLifeVar(float l) { lifeVar_ = l; }
    void setStartSize(float s) { startSize_ = s; }
    void setStartSizeVar(float s) { startSizeVar_ = s; }
    void setEndSize(float s) { endSize_ = s; }
    void setEndSizeVar(float s) { endSizeVar_ = s; }
    void setStartSpin(float s) { startSpin_ = s; }
    void setStartSpinVar(float s) { startSpinVar_ = s; }
    void setEndSpin(float s) { endSpin_ = s; }
    void setEndSpinVar(float s) { endSpinVar_ = s; }
    void setStartColor(Color4F c) { startColor_ = c; }
    void setStartColorVar(Color4F c) { startColorVar_ = c; }
    void setEndColor(Color4F c) { endColor_ = c; }
    void setEndColorVar(Color4F c) { endColorVar_ = c; }
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getEmissionRate() const { return emissionRate_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    bool isActive() const { return active_; }
    void stopSystem();
    void resetSystem();

    // Positions of the live particles in the emitter's parent space (tests and tools).
    std::vector<Vec2> particlePositions() const;

    void onEnter() override;
    void update(float dt) override;
    // No particle to move and none to emit: stopped, or emitting nothing with no end to count to.
    bool updateIsIdle() const override {
        return particles_.empty() && (!active_ || (emissionRate_ <= 0 && duration_ < 0));
    }
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) override;

private:
    struct Particle {
        Vec2 pos; // parent space (free) or emitter space (relative)
        Vec2 velocity;
        float radialAccel, tangentialAccel;
        float size, deltaSize;
        float rotation, deltaRotation;
        Color4F color, deltaColor;
        float life;
    };
    void emitOne();

    int capacity_ = 0;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
    Texture2D* texture_ = nullptr;
    float duration_ = DURATION_INFINITY, elapsed_ = 0;
    Vec2 gravity_;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float angle_ = 0, angleVar_ = 0, speed_ = 0, speedVar_ = 0;
    Vec2 posVar_;
    float life_ = 1, lifeVar_ = 0;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    float emissionRate_ = 0, emitCounter_ = 0;
    PositionType positionType_ = PositionType::FREE;
    bool active_ = true;
    bool autoRemove_ = false;
};

} // namespace eng
