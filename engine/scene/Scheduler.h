#pragma once
// Per-frame updates and timers. Targets are not retained: a node unschedules itself when it is
// cleaned up or destroyed. Updates of nodes outside the running scene are paused.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    static Scheduler& instance();

    void scheduleUpdate(Node* target, bool paused);
    // Safe from inside the target's own update: it simply stops being called.
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    // A repeating timer (interval 0 = every frame). Keys are unique per target.
    void schedule(std::function<void(float)> callback, const void* target, float interval,
                  const std::string& key, bool paused = false);
    // A one-shot timer after delay seconds.
    void scheduleOnce(std::function<void(float)> callback, const void* target, float delay,
                      const std::string& key);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    void unscheduleAllForTarget(const void* target);
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);

    // Runs one frame: node updates in scheduling order, then timers, then actions.
    void update(float dt);
    // How long frames could stop without anything being late: 0 while a node update, a timer of
    // every frame or an action has work each frame, else the time to the first timer due
    // (infinity with none). Paused targets do not count.
    double secondsUntilWork() const;
    // Time that passed without frames: timers count it (one that fell due fires on the next
    // update, once), nothing runs.
    void advanceWithoutFrames(double seconds);
    void reset();

private:
    struct UpdateEntry {
        Node* target;
        bool paused;
        bool removed;
    };
    struct Timer {
        std::function<void(float)> callback;
        const void* target;
        std::string key;
        float interval;
        float elapsed;
        bool once;
        bool paused;
        bool removed;
    };
    std::vector<UpdateEntry> updates_;
    std::vector<Timer> timers_;
    bool updating_ = false;
};

} // namespace eng
