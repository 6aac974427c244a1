/*
 * Starts, restarts or steps the key animations, leaving timelines that are null alone.
 */
#include "instruments/InstrumentAnimations.h"

#include "engine/actions/Action.h"
#include "engine/scenefile/ActionTimeline.h"

void wobble(eng::Node* node, float total) {
    // The angles are absolute, so a wobble cut short midway still ends upright.
    node->stopAllActions();
    node->runAction(eng::Sequence::create(eng::RotateTo::create(total * 0.25f, -15),
                                          eng::RotateTo::create(total * 0.5f, 15),
                                          eng::RotateTo::create(total * 0.25f, 0)));
}

void playTimelineOnce(eng::ActionTimeline* timeline) {
    if (timeline) timeline->gotoFrameAndPlay(0, false);
}

void stepTimeline(eng::ActionTimeline* timeline) {
    if (!timeline) return;
    int c = timeline->getCurrentFrame();
    // With end frame 3, frame 2 goes to 3 and 3 goes to 0.
    timeline->gotoFrameAndPause(c < timeline->getEndFrame() ? c + 1 : 0);
}
