/*
 * Keeps a list of actions for each target and steps them in a stable order. targets_ finds a
 * target's entry, while order_ fixes the sequence of targets, which an unordered map does not; the
 * two must change together. The manager holds one reference per listed action, from addAction
 * until removal or reset. Because a step can call back into the manager, update works on copies
 * and looks entries up again before each step.
 */
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace eng {

ActionManager& ActionManager::instance() {
    static ActionManager m;
    return m;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto [it, inserted] = targets_.try_emplace(target);
    if (inserted) {
        // paused counts only for a target without an entry; later actions follow the state the
        // entry already has.
        it->second.paused = paused;
        order_.push_back(target);
    }
    action->retain();
    it->second.actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->getTarget()) return;
    auto it = targets_.find(action->getTarget());
    if (it == targets_.end()) return;
    auto& list = it->second.actions;
    auto pos = std::find(list.begin(), list.end(), action);
    if (pos == list.end()) return;
    // Unlisted before stop and release, and the target was read first because stop clears it. The
    // release may destroy the action.
    list.erase(pos);
    action->stop();
    action->release();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::vector<Action*> list;
    list.swap(it->second.actions);
    // Forget the target at once: a node allocated later at the same address starts afresh.
    targets_.erase(it);
    std::erase(order_, target);
    for (Action* a : list) {
        a->stop();
        a->release();
    }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

// Returns the earliest added match, as tags need not be unique.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (Action* a : it->second.actions)
        if (a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::numberOfRunningActions(const Node* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? 0 : it->second.actions.size();
}

// Without an entry nothing is remembered; the paused argument of addAction covers that case.
void ActionManager::pauseTarget(const Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = false;
}

void ActionManager::update(float dt) {
    // Snapshot: actions may add or remove actions (of any node) while they step.
    std::vector<const Node*> targets = order_;
    for (const Node* target : targets) {
        auto it = targets_.find(target);
        if (it == targets_.end() || it->second.paused) continue;
        std::vector<Action*> actions = it->second.actions;
        // These references keep the actions and the node alive if a step removes or releases them.
        for (Action* a : actions)
            a->retain();
        Node* node = const_cast<Node*>(target);
        node->retain();
        for (Action* a : actions) {
            // Looked up afresh because the previous step may have erased the entry. An action
            // added to this target meanwhile is not in the copy and waits for the next update.
            auto cur = targets_.find(target);
            if (cur == targets_.end()) break;
            auto& live = cur->second.actions;
            if (std::find(live.begin(), live.end(), a) == live.end()) continue; // removed meanwhile
            a->step(dt);
            if (a->isDone()) removeAction(a);
        }
        for (Action* a : actions)
            a->release();
        node->release();
    }
    // Forget targets without actions so the map does not grow with every node ever animated.
    std::erase_if(order_, [this](const Node* t) {
        // Runs after all stepping, so an entry emptied and refilled within one frame survives. The
        // paused flag goes with an erased entry.
        auto it = targets_.find(t);
        if (it == targets_.end()) return true;
        if (it->second.actions.empty()) {
            targets_.erase(it);
            return true;
        }
        return false;
    });
}

bool ActionManager::hasRunningActions() const {
    for (const auto& [target, e] : targets_)
        if (!e.paused &&
            std::any_of(e.actions.begin(), e.actions.end(), [](const Action* a) { return !a->isIdle(); }))
            return true;
    return false;
}

// Only releases: stop is not called, so actions held elsewhere keep their target pointer.
void ActionManager::reset() {
    for (auto& [t, e] : targets_)
        for (Action* a : e.actions)
            a->release();
    targets_.clear();
    order_.clear();
}

} // namespace eng
