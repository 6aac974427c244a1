#pragma once
// Six bells that wobble when rung, and a hedgehog that reacts to every ring. Reached from the
// chimes; its back button and the back key return there.
#include "instruments/InstrumentScene.h"

class BellsScene : public SubInstrumentScene {
public:
    static eng::Scene* createScene();
    bool init() override;

    static void rotateAnim(eng::Node* node);
    static void hedgehogAnim(eng::Node* node, eng::ActionTimeline* timeline);

    eng::Node* getHedgehog() const { return hedgehog; }
    eng::ActionTimeline* getTimeline() const { return timeline; }

protected:
    eng::Scene* makeParentScene() override;

private:
    eng::Node* hedgehog = nullptr;
    eng::ActionTimeline* timeline = nullptr; // run by the hedgehog, which keeps it alive
};
