#pragma once
// Small shared helpers: decimal text for numbered names, the key hit test, pupils that look
// at a point, moving a node by an offset, and a sprite loaded past a stale texture cache.
#include "engine/events/Event.h"
#include "engine/scene/Sprite.h"

#include <string>

std::string to_str(int value);
std::string to_str(long value);
std::string to_str(float value);
std::string to_str(double value);
int from_str_to_int(const std::string& text);
long from_str_to_long(const std::string& text);
double from_str_to_double(const std::string& text);
float from_str_to_float(const std::string& text);

// True when the touch lies inside the node's own content rectangle, edges included, and, for a
// sprite whose frame has hit rectangles (a key's picture), inside one of them.
bool isSpriteTouched(eng::Touch* touch, eng::Event* event, eng::Node* node);
// The same test for a point in world space.
bool answersAt(eng::Node* node, eng::Vec2 world);

// Puts node at distance from centre, towards target (all in node's parent space).
void lookAt(eng::Node* node, eng::Vec2 centre, eng::Vec2 target, float distance);

void translateNode(eng::Node* node, eng::Vec2 delta);

// Renames the file to a fresh name (base_<epoch seconds>.ext) and makes a sprite from it, so
// a cache keyed by path cannot return an older image; optionally deletes it afterwards.
eng::Sprite* forceLoadSprite(const std::string& path, bool removeAfter);
