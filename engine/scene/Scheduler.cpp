/*
 * Runs the per-frame updates, then the timers, then the actions, once per update() call. Removing
 * an entry marks it and erases it at once only outside that pass; inside, it stays until the loops
 * are done so that their indices hold. Targets are not retained and must be unscheduled before
 * they die, as ~Node does. secondsUntilWork() tells a caller how long it may skip frames, and
 * advanceWithoutFrames() then credits the timers with the time skipped.
 */
#include "engine/scene/Scheduler.h"

#include "engine/actions/ActionManager.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <limits>

namespace eng {

Scheduler& Scheduler::instance() {
    static Scheduler s;
    return s;
}

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    for (auto& e : updates_) {
        // A marked entry does not count: a target unscheduled and scheduled again within one pass
        // gets a new entry, which starts next frame.
        if (e.target == target && !e.removed) return;
    }
    updates_.push_back({target, paused, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& e : updates_)
        if (e.target == target) e.removed = true;
    if (!updating_) std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed; });
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    for (const auto& e : updates_)
        if (e.target == target && !e.removed) return true;
    return false;
}

void Scheduler::schedule(std::function<void(float)> callback, const void* target, float interval,
                         const std::string& key, bool paused) {
    // Target and key together identify a timer, so scheduling the same pair again replaces the old
    // one and counts from 0.
    unschedule(key, target);
    timers_.push_back({std::move(callback), target, key, interval, 0.0f, false, paused, false});
}

void Scheduler::scheduleOnce(std::function<void(float)> callback, const void* target, float delay,
                             const std::string& key) {
    unschedule(key, target);
    timers_.push_back({std::move(callback), target, key, delay, 0.0f, true, false, false});
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    for (auto& t : timers_)
        if (t.target == target && t.key == key) t.removed = true;
    if (!updating_) std::erase_if(timers_, [](const Timer& t) { return t.removed; });
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    for (const auto& t : timers_)
        if (t.target == target && t.key == key && !t.removed) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& e : updates_)
        if (e.target == target) e.removed = true;
    for (auto& t : timers_)
        if (t.target == target) t.removed = true;
    if (!updating_) {
        std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed; });
        std::erase_if(timers_, [](const Timer& t) { return t.removed; });
    }
}

void Scheduler::pauseTarget(const void* target) {
    // Pausing leaves a timer's elapsed time as it is, so it resumes where it stopped.
    for (auto& e : updates_)
        if (e.target == target) e.paused = true;
    for (auto& t : timers_)
        if (t.target == target) t.paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    for (auto& e : updates_)
        if (e.target == target) e.paused = false;
    for (auto& t : timers_)
        if (t.target == target) t.paused = false;
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Entries added during this pass run from the next frame on.
    size_t count = updates_.size();
    // Loops by index and looks the entry up each time, because a callback may schedule something
    // and make the vector reallocate.
    for (size_t i = 0; i < count; ++i) {
        if (updates_[i].removed || updates_[i].paused) continue;
        Node* target = updates_[i].target;
        target->retain(); // an update may remove its own node from the tree
        target->update(dt);
        target->release();
    }
    size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        if (timers_[i].removed || timers_[i].paused) continue;
        timers_[i].elapsed += dt;
        // The small allowance absorbs rounding in the summed steps: with interval 1, an elapsed
        // time of 0.9999995 already fires.
        if (timers_[i].elapsed + 1e-6f < timers_[i].interval) continue;
        float elapsed = timers_[i].elapsed;
        // Time beyond the interval is not carried over, and a timer fires at most once per frame:
        // interval 0.1 with dt 0.25 makes one call with 0.25, then counts from 0.
        timers_[i].elapsed = 0;
        // Marked before the call, so a callback can schedule the same key again and the new timer
        // survives.
        if (timers_[i].once) timers_[i].removed = true;
        auto cb = timers_[i].callback; // the callback may unschedule itself
        cb(elapsed);
    }
    updating_ = false;
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed; });
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
    // Comes after updating_ is cleared, so whatever an action unschedules is erased at once.
    ActionManager::instance().update(dt);
}

double Scheduler::secondsUntilWork() const {
    for (const auto& e : updates_)
        if (!e.removed && !e.paused && !e.target->updateIsIdle()) return 0;
    if (ActionManager::instance().hasRunningActions()) return 0;
    double soonest = std::numeric_limits<double>::infinity();
    for (const auto& t : timers_) {
        if (t.removed || t.paused) continue;
        // Interval 2 with 0.5 elapsed leaves 1.5; an overdue timer counts as 0, not as negative
        // time.
        soonest = std::min(soonest, std::max(0.0, double(t.interval) - double(t.elapsed)));
    }
    return soonest;
}

void Scheduler::advanceWithoutFrames(double seconds) {
    // Written this way round, the test also turns away NaN.
    if (!(seconds > 0)) return;
    // Elapsed time stops at the interval, so a long sleep makes a timer due once: interval 2,
    // elapsed 0.5 and 10 seconds slept give 2, and the next update() fires it with 2 plus its dt.
    for (auto& t : timers_)
        if (!t.removed && !t.paused)
            t.elapsed = float(std::min(double(t.elapsed) + seconds, double(t.interval)));
}

void Scheduler::reset() {
    // Must not be called from inside update(), whose loops run to a count taken beforehand.
    updates_.clear();
    timers_.clear();
}

} // namespace eng
