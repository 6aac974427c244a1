/*
 * Shows a list of sprite frames over time by turning the action's progress into a frame index. The
 * animation holds frames, delay and loop count; the action retains it and takes its length from
 * it. Starting captures the target's present frame and resets the shown index, so it must come
 * before updates; stopping can put the captured frame back.
 */
#include "engine/actions/Animate.h"

#include "engine/scene/Sprite.h"

#include <algorithm>

namespace eng {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    return createAndInit<Animation>(frames, delayPerUnit, loops);
}

Animation* Animation::createWithFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                           unsigned loops) {
    std::vector<SpriteFrame*> frames;
    for (const auto& n : names)
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(n)) frames.push_back(f);
    return create(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    for (SpriteFrame* f : frames)
        if (f) frames_.pushBack(f);
    delay_ = delayPerUnit;
    // Zero loops would give update() a total of 0, and total - 1 would wrap.
    loops_ = std::max(1u, loops);
    return true;
}

Animate* Animate::create(Animation* animation) {
    return createAndInit<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    animation_ = animation;
    animation_->retain();
    return initWithDuration(animation->getDuration());
}

Animate::~Animate() {
    if (animation_) animation_->release();
    if (original_) original_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A second run lets go of the frame captured by the first.
    if (original_) original_->release();
    original_ = nullptr;
    if (auto* s = dynamic_cast<Sprite*>(target); s && s->getSpriteFrame()) {
        original_ = s->getSpriteFrame();
        original_->retain();
    }
    // No index equals -1, so the first update sets a frame.
    shown_ = -1;
}

void Animate::stop() {
    if (animation_->getRestoreOriginalFrame() && original_)
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setSpriteFrame(original_);
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    // With 4 frames and 2 loops total is 8; t = 0.5 gives index 4, frame 0 again. The small addend
    // keeps a product rounded just under a whole number from showing the previous frame.
    size_t total = frames.size() * animation_->getLoops();
    // Each frame owns an equal slice of the run; t = 1 shows the last frame until stop().
    size_t index = std::min(total - 1, size_t(t * float(total) + 1e-4f));
    if (int(index) == shown_) return;
    shown_ = int(index);
    sprite->setSpriteFrame(frames[index % frames.size()]);
}

} // namespace eng
