#pragma once
// Frame animation for sprites: frames shown one delay unit each, a loop count, and optionally
// the sprite's original frame restored at the end (also when the animation is stopped early).
#include "engine/actions/Action.h"
#include "engine/base/RefVector.h"
#include "engine/render/SpriteFrame.h"

#include <string>
#include <vector>

namespace eng {

class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    // Frames looked up by name in the sprite-frame cache; unknown names are skipped.
    static Animation* createWithFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                           unsigned loops = 1);
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);
    void setRestoreOriginalFrame(bool r) { restoreOriginalFrame_ = r; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    const RefVector<SpriteFrame>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    float getDuration() const { return delay_ * float(frames_.size()) * float(loops_); }

private:
    RefVector<SpriteFrame> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }

private:
    Animation* animation_ = nullptr;
    SpriteFrame* original_ = nullptr;
    int shown_ = -1;
};

} // namespace eng
