#include "instruments/BrassScene.h"

#include "app/AppShell.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/scenefile/ActionTimeline.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenRegistry.h"
#include "helpers/ScreenScene.h"
#include "instruments/InstrumentAnimations.h"
#include "instruments/SaxScene.h"

eng::Scene* BrassScene::createScene() {
    return makeScreenScene<BrassScene>(AppShell::currentFitScale());
}

bool BrassScene::init() {
    if (!beginSetUp()) return false;
    loadRoot("BrassScene.csb", true);
    makeLists({0, 1, 2, 3, 4});
    timeline = loadTimeline("BrassScene.csb");
    addKeys("brass", 5, "brass", [this](eng::Sprite* key, int index) {
        key->setAnchorPoint({0.5f, 0.5f});
        key->setScale(0.8f);
        if (index == 0 && timeline) key->runAction(timeline);
    });
    translateNode(child("advanced"), {-horizontalMargin, 0});
    onButtonTapped("advanced", [] {
        if (eng::Scene* sax = makeScreen("Sax", &SaxScene::createScene))
            eng::Director::getInstance()->replaceScene(eng::TransitionSlideInT::create(0.5f, sax));
    });
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = false, .burstEmitter = true}, [](eng::Vec2) {},
        [this](int k) {
            if (k == 0)
                saxAnim(keySprites->at(0), timeline);
            else
                rotateAnim(keySprites->at(size_t(k)));
        });
    addMenu(kMenuIndex);
    finishSetUp("Brass", false);
    return true;
}

void BrassScene::saxAnim(eng::Node*, eng::ActionTimeline* timeline) {
    playTimelineOnce(timeline);
}

void BrassScene::rotateAnim(eng::Node* node) {
    wobble(node, 2.0f);
}
