#pragma once
// Six guitar strings, lit while held; every note steps the cat one pose on, and its pupils
// follow the finger.
#include "instruments/InstrumentScene.h"

class GuitarScene : public SubInstrumentScene {
public:
    static eng::Scene* createScene();
    bool init() override;
    static void nextCatFrame(eng::Node* node, eng::ActionTimeline* timeline);
    eng::ActionTimeline* getTimeline() const { return timeline; }

protected:
    eng::Scene* makeParentScene() override;

private:
    eng::Node* cat = nullptr;
    eng::ActionTimeline* timeline = nullptr;
};
