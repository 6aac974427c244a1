/*
 * Simulates a set of particles and draws them as textured quads. Each update first emits what the
 * elapsed time has earned, then counts the emitter's duration, then ages and moves the particles;
 * visit turns those left into quads for a single draw call. Live particles sit packed at the front
 * of one vector whose order changes as they die, so an index does not identify a particle from one
 * frame to the next.
 */
#include "engine/particles/ParticleSystemQuad.h"

#include "engine/base/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {
constexpr float kDegToRad = float(std::numbers::pi) / 180.0f;

float vary(float value, float variance) {
    return variance == 0 ? value : value + variance * randomMinus1To1();
}

Color4F varyColor(Color4F c, Color4F v) {
    return {std::clamp(vary(c.r, v.r), 0.0f, 1.0f), std::clamp(vary(c.g, v.g), 0.0f, 1.0f),
            std::clamp(vary(c.b, v.b), 0.0f, 1.0f), std::clamp(vary(c.a, v.a), 0.0f, 1.0f)};
}
} // namespace

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int capacity) {
    return createAndInit<ParticleSystemQuad>(capacity);
}

bool ParticleSystemQuad::init(int capacity) {
    if (capacity <= 0) return false;
    capacity_ = capacity;
    // Emission stops at the capacity, so reserving here keeps push_back from reallocating during
    // play.
    particles_.reserve(size_t(capacity));
    quads_.reserve(size_t(capacity));
    return true;
}

ParticleSystemQuad::~ParticleSystemQuad() {
    if (texture_) texture_->release();
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    // Retaining before releasing matters when the same texture is set again: the other order could
    // drop its last reference.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

// Ends emission only; live particles play out in later updates, and the node leaves its parent
// after the last one if auto-removal is on.
void ParticleSystemQuad::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystemQuad::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    particles_.clear();
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystemQuad::emitOne() {
    Particle p{};
    Vec2 origin = positionType_ == PositionType::FREE ? getPosition() : Vec2();
    p.pos = origin + Vec2(posVar_.x * randomMinus1To1(), posVar_.y * randomMinus1To1());
    float angle = vary(angle_, angleVar_) * kDegToRad;
    float speed = vary(speed_, speedVar_);
    p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAccel = vary(radialAccel_, radialAccelVar_);
    p.tangentialAccel = vary(tangentialAccel_, tangentialAccelVar_);
    p.life = std::max(0.0f, vary(life_, lifeVar_));
    // Start and end values become rates per second by dividing by the lifetime: size 10 to 4 over
    // 2 s gives -3 per second. A lifetime of zero gets zero rates instead of a division by zero,
    // and the particle is dropped in the same update that emitted it.
    float invLife = p.life > 0 ? 1.0f / p.life : 0.0f;
    p.size = std::max(0.0f, vary(startSize_, startSizeVar_));
    float endSize = std::max(0.0f, vary(endSize_, endSizeVar_));
    p.deltaSize = (endSize - p.size) * invLife;
    p.rotation = vary(startSpin_, startSpinVar_);
    p.deltaRotation = (vary(endSpin_, endSpinVar_) - p.rotation) * invLife;
    p.color = varyColor(startColor_, startColorVar_);
    Color4F end = varyColor(endColor_, endColorVar_);
    p.deltaColor = {(end.r - p.color.r) * invLife, (end.g - p.color.g) * invLife,
                    (end.b - p.color.b) * invLife, (end.a - p.color.a) * invLife};
    particles_.push_back(p);
}

void ParticleSystemQuad::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        // At a rate of 50 the interval is 0.02 s, so a 0.05 s frame starting from zero emits two
        // particles and keeps about 0.01 s for the next frame.
        float interval = 1.0f / emissionRate_;
        if (int(particles_.size()) < capacity_) emitCounter_ += dt;
        while (int(particles_.size()) < capacity_ && emitCounter_ > interval) {
            emitOne();
            emitCounter_ -= interval;
        }
        // A full system does not bank emissions for later.
        if (int(particles_.size()) >= capacity_) emitCounter_ = std::min(emitCounter_, interval);
    }
    // A negative duration never runs out. Emission has already happened above, so the frame that
    // passes the end still emits.
    if (active_ && duration_ >= 0) {
        elapsed_ += dt;
        if (elapsed_ > duration_) stopSystem();
    }
    // For free particles this is the emitter's position now, not at emission, so radial and
    // tangential pull follow a moving emitter.
    Vec2 origin = positionType_ == PositionType::FREE ? getPosition() : Vec2();
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // The last particle fills the gap, which avoids shifting the rest. The index stays put
            // because the particle moved in has not been updated yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (p.radialAccel != 0 || p.tangentialAccel != 0 || gravity_ != Vec2()) {
            Vec2 radial = p.pos - origin;
            float len = radial.length();
            radial = len > 0 ? radial * (1.0f / len) : Vec2();
            // The radial direction turned a quarter turn counterclockwise: (1, 0) becomes (0, 1).
            // At the origin both are zero, leaving gravity alone.
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = gravity_ + radial * p.radialAccel + tangential * p.tangentialAccel;
            p.velocity += accel * dt;
        }
        p.pos += p.velocity * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        ++i;
    }
    // Kept as the last step because leaving the parent can release this node.
    if (!active_ && particles_.empty() && autoRemove_) removeFromParent();
}

std::vector<Vec2> ParticleSystemQuad::particlePositions() const {
    std::vector<Vec2> out;
    out.reserve(particles_.size());
    for (const auto& p : particles_)
        out.push_back(p.pos);
    return out;
}

void ParticleSystemQuad::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                               float parentOpacity) {
    if (!isVisible()) return;
    float opacity = parentOpacity * float(getOpacity()) / 255.0f;
    if (!particles_.empty() && texture_) {
        // Free particles are in the parent's space; relative ones move with the emitter.
        AffineTransform m =
            positionType_ == PositionType::FREE ? parentToWorld : parentToWorld * getNodeToParentTransform();
        quads_.clear();
        // Rates may carry a colour slightly past 0 or 1, hence the clamp. Adding 0.5 rounds to
        // nearest: 0.5 becomes 128.
        auto clamp255 = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        for (const Particle& p : particles_) {
            float h = p.size * 0.5f;
            float rad = -p.rotation * kDegToRad; // spin is clockwise
            // The half size is folded into both terms so that corners can be given as -1 and 1:
            // size 10 without rotation puts corner (1, 1) at an offset of (5, 5).
            float cs = std::cos(rad) * h, sn = std::sin(rad) * h;
            Color4B c{clamp255(p.color.r), clamp255(p.color.g), clamp255(p.color.b),
                      clamp255(p.color.a * opacity)};
            auto corner = [&](float x, float y) {
                return m.apply(Vec2(p.pos.x + x * cs - y * sn, p.pos.y + x * sn + y * cs));
            };
            Quad q;
            // Texture v runs against y: the lower corners take v = 1 and the upper ones v = 0.
            q.bl = {corner(-1, -1), {0, 1}, c};
            q.br = {corner(1, -1), {1, 1}, c};
            q.tl = {corner(-1, 1), {0, 0}, c};
            q.tr = {corner(1, 1), {1, 0}, c};
            quads_.push_back(q);
        }
        renderer.drawQuads(texture_, quads_.data(), quads_.size());
    }
    Node::visit(renderer, parentToWorld, parentOpacity); // children, if any
}

} // namespace eng
