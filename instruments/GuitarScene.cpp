#include "instruments/GuitarScene.h"

#include "app/AppShell.h"
#include "engine/scenefile/ActionTimeline.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenScene.h"
#include "instruments/InstrumentAnimations.h"
#include "instruments/StringsScene.h"

eng::Scene* GuitarScene::createScene() {
    return makeScreenScene<GuitarScene>(AppShell::currentFitScale());
}

eng::Scene* GuitarScene::makeParentScene() {
    return StringsScene::createScene();
}

bool GuitarScene::init() {
    if (!beginSetUp()) return false;
    loadRoot("GuitarScene.csb", false);
    makeLists({0, 1, 2, 3, 4, 5});
    addKeys("guitar", 6, "guitar", [](eng::Sprite* string, int) { string->setVisible(false); });
    timeline = loadTimeline("GuitarScene.csb");
    cat = child("cat");
    translateNode(cat, {horizontalMargin, 0});
    if (timeline) {
        cat->runAction(timeline);
        // Held on frame 0, so the first note moves on to the second pose.
        timeline->gotoFrameAndPause(0);
    }
    // Shifted like the cat; setUpEyes() then takes these places as the pupils' rest positions.
    setUpEyes({horizontalMargin, 0});
    addBackButton([this] { onBackPressed(); });
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = true, .burstEmitter = true},
        [this](eng::Vec2 p) { eyesLookAt(p, 8); }, [this](int) { nextCatFrame(cat, timeline); });
    finishSetUp("Guitar", true);
    return true;
}

void GuitarScene::nextCatFrame(eng::Node*, eng::ActionTimeline* timeline) {
    stepTimeline(timeline);
}
