#include "instruments/HarpScene.h"

#include "app/AppShell.h"
#include "engine/scenefile/ActionTimeline.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenScene.h"
#include "instruments/InstrumentAnimations.h"
#include "instruments/StringsScene.h"

eng::Scene* HarpScene::createScene() {
    return makeScreenScene<HarpScene>(AppShell::currentFitScale());
}

eng::Scene* HarpScene::makeParentScene() {
    return StringsScene::createScene();
}

bool HarpScene::init() {
    if (!beginSetUp()) return false;
    loadRoot("HarpScene.csb", false);
    // Seven colours, then again from the first: string 8 has colour 0 and string 12 colour 4.
    makeLists({0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4});
    // Nodes and sounds are spelled differently: node "harp1" plays "harf_1".
    addKeys("harp", 12, "harf_", [](eng::Sprite* string, int) { string->setVisible(false); });
    timeline = loadTimeline("HarpScene.csb");
    rabbit = child("rabbit");
    translateNode(rabbit, {horizontalMargin, 0});
    if (timeline) {
        rabbit->runAction(timeline);
        timeline->gotoFrameAndPause(0); // shows the first pose until a string is played
    }
    // Moved by the rabbit's own shift to keep their place on it; no finger callback turns them.
    translateNode(child("oko1"), {horizontalMargin, 0});
    translateNode(child("oko2"), {horizontalMargin, 0});
    addBackButton([this] { onBackPressed(); });
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = true, .burstEmitter = true}, [](eng::Vec2) {},
        [this](int) { nextRabbitFrame(rabbit, timeline); });
    finishSetUp("Harp", true);
    return true;
}

void HarpScene::nextRabbitFrame(eng::Node*, eng::ActionTimeline* timeline) {
    stepTimeline(timeline);
}
