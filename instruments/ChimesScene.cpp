#include "instruments/ChimesScene.h"

#include "app/AppShell.h"
#include "engine/actions/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/scenefile/ActionTimeline.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenRegistry.h"
#include "helpers/ScreenScene.h"
#include "instruments/BellsScene.h"
#include "instruments/InstrumentAnimations.h"

namespace {
// The first three hang from near their top; the fourth keeps its centre and the fifth its lower
// left corner.
const eng::Vec2 kChimeAnchors[5] = {{0.48f, 0.95f}, {0.51f, 0.96f}, {0.52f, 0.94f}, {0.5f, 0.5f}, {0, 0}};
}

eng::Scene* ChimesScene::createScene() {
    return makeScreenScene<ChimesScene>(AppShell::currentFitScale());
}

bool ChimesScene::init() {
    if (!beginSetUp()) return false;
    loadRoot("ChimesScene.csb", true);
    timeline = loadTimeline("ChimesScene.csb");
    makeLists({0, 1, 2, 3, 4});
    addKeys("chime", 5, "chime", [this](eng::Sprite* key, int index) {
        key->setScale(0.8f);
        if (index == 3 && timeline) key->runAction(timeline);
    });
    for (int i = 0; i < 5; ++i)
        keySprites->at(size_t(i))->setAnchorPoint(kChimeAnchors[i]);
    translateNode(child("advanced"), {-horizontalMargin, 0});
    onButtonTapped("advanced", [] {
        if (eng::Scene* bells = makeScreen("Bells", &BellsScene::createScene))
            eng::Director::getInstance()->replaceScene(eng::TransitionSlideInT::create(0.5f, bells));
    });
    idleBell = child("bell5nonact");
    idleBell->setScale(0.8f);
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = false, .burstEmitter = true}, [](eng::Vec2) {},
        [this](int k) {
            if (k <= 2)
                rotateAnim(keySprites->at(size_t(k)));
            else if (k == 3)
                chimesAnim(keySprites->at(3), timeline);
            else
                lightBell();
        });
    addMenu(kMenuIndex);
    finishSetUp("Chimes", false);
    return true;
}

void ChimesScene::rotateAnim(eng::Node* node) {
    wobble(node, 1.0f);
}

void ChimesScene::chimesAnim(eng::Node*, eng::ActionTimeline* timeline) {
    playTimelineOnce(timeline);
}

void ChimesScene::lightBell() {
    eng::Sprite* bell = keySprites->at(4);
    // Drops the pending switch-off of an earlier ring. Rung at 0 s and again at 0.6 s, the bell
    // stays lit until 1.6 s instead of going dark at 1 s.
    bell->stopAllActions();
    bell->setVisible(true);
    idleBell->setVisible(false);
    eng::Node* idle = idleBell;
    bell->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([bell, idle] {
                                              bell->setVisible(false);
                                              idle->setVisible(true);
                                          })));
}
