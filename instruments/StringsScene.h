#pragma once
// Five string instruments: the third, a harp, plays the scene's animation, the others wobble.
// Two forward buttons lead to the harp and the guitar.
#include "instruments/InstrumentScene.h"

class StringsScene : public InstrumentScene {
public:
    static constexpr int kMenuIndex = 6;
    static eng::Scene* createScene();
    bool init() override;
    static void harpAnim(eng::Node* node, eng::ActionTimeline* timeline);
    static void rotateAnim(eng::Node* node);
    eng::ActionTimeline* getTimeline() const { return timeline; }

private:
    eng::ActionTimeline* timeline = nullptr; // run by instrument 3
};
