#pragma once
// Computer keys as fingers: a held key is one finger put down at the centre of what it is bound
// to (an instrument key, or a button such as the sax's set buttons) and lifted when the key is
// released, so the key engine, the buttons and the scene react exactly as for a touch. Several
// held keys are a chord; auto-repeat never reaches here. Keys are physical positions (scancodes).
#include "engine/scene/Node.h"

#include <vector>

struct KeyBinding {
    int scancode;
    eng::Node* target; // not retained: a node of the scene that owns the bindings
};

namespace keyboard_layout {
// The rows of the keyboard from the home row up, left to right.
const std::vector<int>& homeRow();  // a s d f g h j k l ; '
const std::vector<int>& upperRow(); // q w e r t y u i o p [ ]
const std::vector<int>& lowerRow(); // z x c v b n m , . /

// Keys in screen order (left to right, or top to bottom where they stand in a column) along the
// home row, then the upper row, then the lower row.
std::vector<KeyBinding> alongRows(const std::vector<eng::Node*>& keys);
// Space for the biggest piece, the others along the home row in screen order.
std::vector<KeyBinding> bigKeys(const std::vector<eng::Node*>& keys);
// A piano on the keyboard: white keys along the home row from the left, each black key on the
// upper-row key that sits between its two white neighbours (W between A and S, and so on).
std::vector<KeyBinding> piano(const std::vector<eng::Node*>& whites, const std::vector<eng::Node*>& blacks);
} // namespace keyboard_layout

class KeyboardFingers {
public:
    // Listens on owner (with its scene-graph priority) for the bound keys. The fingers still
    // held when owner leaves the screen are lifted (cancelled) with it.
    static void attach(eng::Node* owner, std::vector<KeyBinding> bindings);
    // Where the finger of a bound node goes: its centre, or, where a higher key covers the centre,
    // the first point of the node that nothing above it covers (keys are hit-tested highest tag first).
    static eng::Vec2 touchPoint(eng::Node* target, const std::vector<eng::Node*>& rivals);
};
