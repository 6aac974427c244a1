#pragma once
// Twelve harp strings, lit while held; every note steps the rabbit one pose on.
#include "instruments/InstrumentScene.h"

class HarpScene : public SubInstrumentScene {
public:
    static eng::Scene* createScene();
    bool init() override;
    static void nextRabbitFrame(eng::Node* node, eng::ActionTimeline* timeline);
    eng::ActionTimeline* getTimeline() const { return timeline; }

protected:
    eng::Scene* makeParentScene() override;

private:
    eng::Node* rabbit = nullptr;
    eng::ActionTimeline* timeline = nullptr;
};
