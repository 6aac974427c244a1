#pragma once
// Screens look their nodes up by name in trees loaded from scene files. Content is trusted, but
// a file that lacks a node must not crash a child's toy: the look-up logs what is missing and
// hands back a hidden stand-in of the kind asked for, added to the tree.
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <string>

template <class T> T* requireNode(eng::Node* tree, const std::string& name) {
    eng::Node* found = tree->findDescendant(name);
    if (auto* typed = dynamic_cast<T*>(found)) return typed;
    eng::log("scene: %s %s", found ? "wrong kind of node for" : "no node named", name.c_str());
    T* stand = T::create();
    stand->setName(name);
    stand->setVisible(false);
    (found ? found : tree)->addChild(stand);
    return stand;
}
