#pragma once
// Five chimes: the first three swing, the fourth plays the scene's animation, the fifth, a bell,
// lights up for a second. The forward button leads to the bells.
#include "instruments/InstrumentScene.h"

class ChimesScene : public InstrumentScene {
public:
    static constexpr int kMenuIndex = 5;
    static eng::Scene* createScene();
    bool init() override;

    static void rotateAnim(eng::Node* node);
    static void chimesAnim(eng::Node* node, eng::ActionTimeline* timeline);

    eng::Node* getIdleBell() const { return idleBell; }
    eng::ActionTimeline* getTimeline() const { return timeline; }

private:
    void lightBell();

    eng::Node* idleBell = nullptr;
    eng::ActionTimeline* timeline = nullptr; // run by chime 4
};
