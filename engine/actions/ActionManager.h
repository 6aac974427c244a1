#pragma once
// Runs every node's actions once per frame. Actions are retained while they run; targets are
// not (a node removes its actions when cleaned up or destroyed).
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    static ActionManager& instance();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActions(const Node* target) const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt);
    void reset();
    // Any action of a target that is not paused, and not idle: frames are needed to run it.
    bool hasRunningActions() const;

private:
    struct Entry {
        std::vector<Action*> actions;
        bool paused = false;
    };
    std::unordered_map<const Node*, Entry> targets_;
    std::vector<const Node*> order_; // targets in the order they got their first action
};

} // namespace eng
