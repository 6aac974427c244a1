#include "navigation/KeyboardFingers.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/Scancode.h"
#include "engine/events/TouchInput.h"
#include "engine/input/FingerIds.h"
#include "engine/scene/Sprite.h"
#include "helpers/NodeHelpers.h"

#include <algorithm>
#include <memory>

namespace sc = eng::scancode;

namespace {

eng::Vec2 worldCentre(eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

} // namespace

namespace keyboard_layout {

const std::vector<int>& homeRow() {
    static const std::vector<int> row = {sc::letter('a'), sc::letter('s'), sc::letter('d'), sc::letter('f'),
                                         sc::letter('g'), sc::letter('h'), sc::letter('j'), sc::letter('k'),
                                         sc::letter('l'), sc::kSemicolon,  sc::kApostrophe};
    return row;
}

const std::vector<int>& upperRow() {
    static const std::vector<int> row = {sc::letter('q'), sc::letter('w'),  sc::letter('e'),
                                         sc::letter('r'), sc::letter('t'),  sc::letter('y'),
                                         sc::letter('u'), sc::letter('i'),  sc::letter('o'),
                                         sc::letter('p'), sc::kLeftBracket, sc::kRightBracket};
    return row;
}

const std::vector<int>& lowerRow() {
    static const std::vector<int> row = {sc::letter('z'), sc::letter('x'), sc::letter('c'), sc::letter('v'),
                                         sc::letter('b'), sc::letter('n'), sc::letter('m'), sc::kComma,
                                         sc::kPeriod,     sc::kSlash};
    return row;
}

namespace {

// Reading order: along whichever axis the keys spread more.
std::vector<eng::Node*> screenOrder(std::vector<eng::Node*> keys) {
    if (keys.empty()) return keys;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (eng::Node* k : keys) {
        eng::Vec2 c = worldCentre(k);
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    // Keys spread 500 across and 40 up and down count as a row and go left to right; equal spreads
    // count as a row too.
    const bool column = maxY - minY > maxX - minX;
    // The sort is stable, so keys at the same place along the axis keep the order they came in.
    std::stable_sort(keys.begin(), keys.end(), [column](eng::Node* a, eng::Node* b) {
        eng::Vec2 ca = worldCentre(a), cb = worldCentre(b);
        return column ? ca.y > cb.y : ca.x < cb.x; // top first: y grows upwards
    });
    return keys;
}

float worldArea(eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    // Two opposite corners are taken to the world, so scaling counts; the absolute value covers a
    // mirrored node.
    eng::Vec2 a = node->convertToWorldSpace({0, 0}), b = node->convertToWorldSpace({s.width, s.height});
    return std::abs((b.x - a.x) * (b.y - a.y));
}

} // namespace

std::vector<KeyBinding> alongRows(const std::vector<eng::Node*>& keys) {
    // The three rows give 11 + 12 + 10 = 33 slots: the twelfth key gets q, and keys past the last
    // slot get no binding.
    std::vector<int> slots = homeRow();
    slots.insert(slots.end(), upperRow().begin(), upperRow().end());
    slots.insert(slots.end(), lowerRow().begin(), lowerRow().end());
    std::vector<KeyBinding> out;
    std::vector<eng::Node*> ordered = screenOrder(keys);
    for (size_t i = 0; i < ordered.size() && i < slots.size(); ++i)
        out.push_back({slots[i], ordered[i]});
    return out;
}

std::vector<KeyBinding> bigKeys(const std::vector<eng::Node*>& keys) {
    if (keys.empty()) return {};
    // Of several equally large keys the first in the list gets the space bar.
    auto biggest = std::max_element(keys.begin(), keys.end(),
                                    [](eng::Node* a, eng::Node* b) { return worldArea(a) < worldArea(b); });
    std::vector<KeyBinding> out = {{sc::kSpace, *biggest}};
    std::vector<eng::Node*> rest;
    for (eng::Node* k : keys)
        if (k != *biggest) rest.push_back(k);
    std::vector<eng::Node*> ordered = screenOrder(rest);
    for (size_t i = 0; i < ordered.size() && i < homeRow().size(); ++i)
        out.push_back({homeRow()[i], ordered[i]});
    return out;
}

std::vector<KeyBinding> piano(const std::vector<eng::Node*>& whites, const std::vector<eng::Node*>& blacks) {
    std::vector<KeyBinding> out;
    std::vector<eng::Node*> w = whites;
    std::stable_sort(w.begin(), w.end(),
                     [](eng::Node* a, eng::Node* b) { return worldCentre(a).x < worldCentre(b).x; });
    for (size_t i = 0; i < w.size() && i < homeRow().size(); ++i)
        out.push_back({homeRow()[i], w[i]});
    for (eng::Node* black : blacks) {
        float x = worldCentre(black).x;
        // The upper-row key i sits between home-row keys i-1 and i.
        size_t rightNeighbour =
            size_t(std::count_if(w.begin(), w.end(), [x](eng::Node* n) { return worldCentre(n).x < x; }));
        // A black key with two whites to its left gets upperRow()[2], the e between s and d. With
        // no white to its left it would take q, which has no home-row key before it, so it is left
        // out.
        if (rightNeighbour >= 1 && rightNeighbour < upperRow().size())
            out.push_back({upperRow()[rightNeighbour], black});
    }
    return out;
}

} // namespace keyboard_layout

eng::Vec2 KeyboardFingers::touchPoint(eng::Node* target, const std::vector<eng::Node*>& rivals) {
    const eng::Size& s = target->getContentSize();
    auto free = [&](eng::Vec2 world) {
        if (!answersAt(target, world)) return false; // an empty corner of a key's frame
        for (eng::Node* other : rivals)
            if (other != target && other->getTag() > target->getTag() && answersAt(other, world))
                return false;
        return true;
    };
    eng::Vec2 centre = worldCentre(target);
    if (free(centre)) return centre;
    // The middles of where the key is drawn, biggest first (a ring's centre is empty).
    std::vector<eng::Rect> drawn;
    if (auto* sprite = dynamic_cast<eng::Sprite*>(target); sprite && sprite->getSpriteFrame())
        drawn = sprite->getSpriteFrame()->getHitRects();
    std::stable_sort(drawn.begin(), drawn.end(), [](const eng::Rect& a, const eng::Rect& b) {
        return a.size.width * a.size.height > b.size.width * b.size.height;
    });
    for (const eng::Rect& r : drawn) {
        float x = r.midX();
        if (auto* sprite = dynamic_cast<eng::Sprite*>(target); sprite && sprite->isFlippedX())
            x = s.width - x;
        eng::Vec2 world = target->convertToWorldSpace(eng::Vec2(x, r.midY()));
        if (free(world)) return world;
    }
    // Rows from the bottom of the node up, each from its middle outwards.
    for (int row = 1; row < 10; ++row)
        for (int col : {5, 4, 6, 3, 7, 2, 8, 1, 9}) {
            eng::Vec2 world =
                target->convertToWorldSpace(eng::Vec2(s.width * float(col) / 10, s.height * float(row) / 10));
            if (free(world)) return world;
        }
    return centre;
}

namespace {

struct HeldKeys {
    std::vector<KeyBinding> bindings;
    std::vector<std::pair<int, eng::Vec2>> held; // scancode, where its finger went down
};

} // namespace

void KeyboardFingers::attach(eng::Node* owner, std::vector<KeyBinding> bindings) {
    // The handlers and the exit callback outlive this call and share the state through the
    // pointer.
    auto state = std::make_shared<HeldKeys>();
    state->bindings = std::move(bindings);
    std::vector<eng::Node*> rivals;
    for (const KeyBinding& b : state->bindings)
        rivals.push_back(b.target);

    auto* listener = eng::EventListenerKeyboard::create();
    listener->onKeyPressed = [state, rivals](eng::KeyCode, eng::Event* event) {
        const int code = static_cast<eng::EventKeyboard*>(event)->getScancode();
        auto bound = std::find_if(state->bindings.begin(), state->bindings.end(),
                                  [code](const KeyBinding& b) { return b.scancode == code; });
        if (bound == state->bindings.end()) return;
        for (const auto& [held, at] : state->held)
            if (held == code) return; // a second press without a release: a glitch, not a new finger
        // The point is worked out at the press, so a target that has moved since attach is still
        // found.
        eng::Vec2 at = touchPoint(bound->target, rivals);
        // The key is listed before the touch goes out, so if the touch makes the owner leave, the
        // exit callback can lift it.
        state->held.emplace_back(code, at);
        eng::TouchInput::instance().touchesBegan({{eng::FingerIds::kKeyboardFirstId + code, at}});
    };
    listener->onKeyReleased = [state](eng::KeyCode, eng::Event* event) {
        const int code = static_cast<eng::EventKeyboard*>(event)->getScancode();
        auto it = std::find_if(state->held.begin(), state->held.end(),
                               [code](const auto& h) { return h.first == code; });
        // A key that went down before this screen listened is not on the list, and its release is
        // ignored.
        if (it == state->held.end()) return;
        eng::Vec2 at = it->second;
        // Taken off the list first, or an exit set off by this touch would cancel the same finger
        // again.
        state->held.erase(it);
        eng::TouchInput::instance().touchesEnded({{eng::FingerIds::kKeyboardFirstId + code, at}});
    };
    eng::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, owner);
    // Leaving the screen lifts every key still held, as a finger is lifted with its screen.
    owner->setOnExitCallback([state] {
        std::vector<eng::TouchInput::Point> lifted;
        for (const auto& [code, at] : state->held)
            lifted.push_back({eng::FingerIds::kKeyboardFirstId + code, at});
        // Once the list is empty, a later release of these keys sends no second lift.
        state->held.clear();
        if (!lifted.empty()) eng::TouchInput::instance().touchesCancelled(lifted);
    });
}
