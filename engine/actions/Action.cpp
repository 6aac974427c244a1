/*
 * Applies timed and instant changes to a node. startWithTarget records the node state an action
 * needs, then step runs once per frame, turns elapsed time into a fraction and passes it to
 * update, which writes the result to the node. Sequence, Repeat and the ease wrapper keep a
 * reference to their inner actions and drive them through update alone, so the inner elapsed time
 * plays no part; RepeatForever steps its inner action instead. stop clears target_, and Sequence
 * and both repeats test it after running an inner action, because a callback may have stopped
 * them.
 */
#include "engine/actions/Action.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace eng {

namespace {
// Fixed frame steps (1/60 s) do not sum exactly to decimal durations; treat a remainder
// below this as finished so a 0.2 s wait ends on the 12th frame, not the 13th.
constexpr float kTimeEpsilon = 1e-5f;
} // namespace

// A negative duration becomes 0, and an action of zero length gets t = 1 and is done on its first
// step.
bool ActionInterval::initWithDuration(float d) {
    duration_ = std::max(d, 0.0f);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // Time starts on the frame the action is first stepped.
    if (firstTick_) {
        // The first dt is dropped, as it covers time before the action began, so an action with a
        // real duration first shows its start state at t = 0. RepeatForever has to allow for this
        // on each restart.
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    // Snaps a near miss up to the full duration so that isDone turns true; max keeps a real
    // overshoot, which RepeatForever carries into the next run.
    if (duration_ - elapsed_ <= kTimeEpsilon) elapsed_ = std::max(elapsed_, duration_);
    float t = duration_ > 0 ? std::clamp(elapsed_ / duration_, 0.0f, 1.0f) : 1.0f;
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    // Set before update, so a callback that restarts this action leaves it not done. Inside a
    // Sequence or Repeat only update is called and done_ is not consulted.
    done_ = true;
    update(1.0f);
}

// ---- move, scale, rotate, fade

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createAndInit<MoveTo>(duration, position);
}
bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return initWithDuration(duration);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not at creation, so a move later in a Sequence begins where the
    // earlier actions left the node.
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(start_ + (end_ - start_) * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createAndInit<MoveBy>(duration, delta);
}
bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveBy::update(float t) {
    // Computed from the recorded start, not added frame by frame, so rounding does not build up;
    // position changes made by others during the move are overwritten.
    if (target_) target_->setPosition(start_ + delta_ * t);
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return createAndInit<ScaleTo>(duration, scale, scale);
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return createAndInit<ScaleTo>(duration, sx, sy);
}
bool ScaleTo::init(float duration, float sx, float sy) {
    endX_ = sx;
    endY_ = sy;
    return initWithDuration(duration);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return createAndInit<RotateTo>(duration, degrees);
}
bool RotateTo::init(float duration, float degrees) {
    end_ = degrees;
    return initWithDuration(duration);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateTo::update(float t) {
    // Plain interpolation without wrapping at 360: from 350 to 10 degrees the node turns back
    // through 340 degrees, not on through 20.
    if (target_) target_->setRotation(start_ + (end_ - start_) * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createAndInit<FadeTo>(duration, opacity);
}
bool FadeTo::init(float duration, uint8_t opacity) {
    end_ = opacity;
    return initWithDuration(duration);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    // Adding 0.5 before the cast rounds to the nearest step: halfway from 255 to 0 is 127.5,
    // stored as 128. The clamp comes first, so the sum stays below 256 and fits the byte.
    if (target_) target_->setOpacity(uint8_t(std::clamp(start_ + (end_ - start_) * t, 0.0f, 255.0f) + 0.5f));
}

DelayTime* DelayTime::create(float duration) {
    return createAndInit<DelayTime>(duration);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return createAndInit<CallFunc>(std::move(fn));
}
bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}
void CallFunc::update(float) {
    // Calling an empty std::function would throw, so it is skipped.
    if (fn_) fn_();
}

Show* Show::create() {
    return createAndInit<Show>();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Hide* Hide::create() {
    return createAndInit<Hide>();
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

// ---- sequence

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) {
    return createAndInit<Sequence>(std::move(actions));
}

// Null entries are dropped, and a list with nothing left fails. Durations of 0.2, 0 and 0.3 give
// ends_ of 0.2, 0.2 and 0.5.
bool Sequence::init(std::vector<FiniteTimeAction*> actions) {
    float total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        actions_.push_back(a);
        total += a->getDuration();
        ends_.push_back(total);
    }
    return !actions_.empty() && initWithDuration(total);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_)
        a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 means no action has begun; update starts the first one, so it reads the node's state at
    // that moment.
    current_ = -1;
}

void Sequence::stop() {
    // After a complete run current_ equals the count and there is nothing to stop. Setting it to
    // the count below also keeps update's loop from running again.
    if (current_ >= 0 && current_ < int(actions_.size())) actions_[size_t(current_)]->stop();
    current_ = int(actions_.size());
    ActionInterval::stop();
}

// Finishes every action whose end has passed, then gives the current one its share. With ends 0.2,
// 0.2 and 0.5 and now at 0.25, the first two get update(1) in turn and the third gets 0.05 / 0.3,
// about 0.17. Each action is started only after the one before it has stopped, so a long frame
// skips no callback and no start state.
void Sequence::update(float t) {
    float now = t * duration_;
    const int count = int(actions_.size());
    while (current_ < count) {
        Node* target = target_;
        if (!target) return; // stopped by a call inside the sequence
        if (current_ < 0) {
            current_ = 0;
            actions_[0]->startWithTarget(target);
        }
        FiniteTimeAction* a = actions_[size_t(current_)];
        float start = current_ == 0 ? 0.0f : ends_[size_t(current_) - 1];
        float end = ends_[size_t(current_)];
        if (t >= 1.0f || now + kTimeEpsilon >= end) {
            a->update(1.0f);
            if (!target_) return; // the finished action stopped this sequence
            a->stop();
            if (++current_ < count) actions_[size_t(current_)]->startWithTarget(target);
            continue;
        }
        float d = end - start;
        a->update(d > 0 ? (now - start) / d : 1.0f);
        return;
    }
}

// ---- repeat

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAndInit<RepeatForever>(action);
}
bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    inner_->retain();
    return true;
}
RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}
void RepeatForever::step(float dt) {
    inner_->step(dt);
    // No restart if the inner step led to this action being stopped.
    if (target_ && inner_->isDone()) {
        float overshoot = inner_->getElapsed() - inner_->getDuration();
        inner_->startWithTarget(target_);
        // This empty step uses up the first tick, which ignores its dt; otherwise the overshoot
        // would be lost and the loop would drift. An inner action of 0.5 s that reached 0.51
        // starts its next run at 0.01.
        inner_->step(0);
        if (overshoot > 0) inner_->step(overshoot);
    }
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createAndInit<Repeat>(action, times);
}
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action || times == 0) return false;
    inner_ = action;
    inner_->retain();
    times_ = times;
    return initWithDuration(action->getDuration() * float(times));
}
Repeat::~Repeat() {
    if (inner_) inner_->release();
}
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    inner_->startWithTarget(target);
}
void Repeat::stop() {
    inner_->stop();
    ActionInterval::stop();
}
// Completes each run that has ended, restarting the inner action so that it reads the node's state
// afresh. With three runs of 0.5 s and t = 0.5, now is 0.75: the first run is finished and the
// second gets 0.5. An instant inner action has d = 0 and fires all its times in one call.
void Repeat::update(float t) {
    float d = inner_->getDuration();
    float now = t * duration_;
    while (done_ < times_ && target_) {
        float end = d * float(done_ + 1);
        if (t >= 1.0f || now + kTimeEpsilon >= end) {
            inner_->update(1.0f);
            inner_->stop();
            if (++done_ < times_ && target_) inner_->startWithTarget(target_);
            continue;
        }
        inner_->update(d > 0 ? (now - d * float(done_)) / d : 1.0f);
        return;
    }
}

// ---- ease

EaseQuadraticActionInOut* EaseQuadraticActionInOut::create(ActionInterval* action) {
    return createAndInit<EaseQuadraticActionInOut>(action);
}
bool EaseQuadraticActionInOut::init(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    inner_->retain();
    return initWithDuration(action->getDuration());
}
EaseQuadraticActionInOut::~EaseQuadraticActionInOut() {
    if (inner_) inner_->release();
}
void EaseQuadraticActionInOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}
void EaseQuadraticActionInOut::stop() {
    inner_->stop();
    ActionInterval::stop();
}
// Two parabolas that meet at 0.5: 0.25 gives 0.125, 0.75 gives 0.875, and 0 and 1 map to
// themselves, so the inner action still ends exactly.
float EaseQuadraticActionInOut::ease(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t;
    t -= 1;
    return -0.5f * (t * (t - 2) - 1);
}
void EaseQuadraticActionInOut::update(float t) {
    inner_->update(ease(t));
}

} // namespace eng
