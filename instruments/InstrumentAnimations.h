#pragma once
// Key animations several instruments share.
#include "engine/scene/Node.h"

namespace eng {
class ActionTimeline;
}

// Tilt one way, swing to the other side, settle upright: to -15 deg in quarter, to +15 deg in
// half, to 0 in quarter of `total` seconds. Stops the node's running actions first.
void wobble(eng::Node* node, float total);
// Plays the timeline once from its first frame (restarting it if it was playing).
void playTimelineOnce(eng::ActionTimeline* timeline);
// Steps a paused timeline one frame on, from the end frame back to the first.
void stepTimeline(eng::ActionTimeline* timeline);
