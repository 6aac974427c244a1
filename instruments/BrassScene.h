#pragma once
// Five brass instruments: the first plays the scene's animation, the others wobble. The
// forward button leads to the sax.
#include "instruments/InstrumentScene.h"

class BrassScene : public InstrumentScene {
public:
    static constexpr int kMenuIndex = 3;
    static eng::Scene* createScene();
    bool init() override;
    static void saxAnim(eng::Node* node, eng::ActionTimeline* timeline);
    static void rotateAnim(eng::Node* node);
    eng::ActionTimeline* getTimeline() const { return timeline; }

private:
    eng::ActionTimeline* timeline = nullptr; // run by instrument 1
};
