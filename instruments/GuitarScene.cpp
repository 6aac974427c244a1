#include "instruments/GuitarScene.h"

#include "app/SceneFactory.h"
#include "engine/scenefile/ActionTimeline.h"
#include "helpers/NodeHelpers.h"
#include "instruments/InstrumentAnimations.h"
#include "instruments/StringsScene.h"

eng::Scene* GuitarScene::createScene() {
    return makeScreenScene<GuitarScene>();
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
        timeline->gotoFrameAndPause(0);
    }
    leftEye = child("left_eye");
    rightEye = child("right_eye");
    for (eng::Node* eye : {leftEye, rightEye}) {
        eye->setAnchorPoint({0.5f, 0.5f});
        translateNode(eye, {horizontalMargin, 0});
    }
    leftEyeRest = leftEye->getPosition();
    rightEyeRest = rightEye->getPosition();
    addBackButton([this] { onBackPressed(); });
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = true, .burstEmitter = true},
        [this](eng::Vec2 p) {
            lookAt(leftEye, leftEyeRest, p, 8);
            lookAt(rightEye, rightEyeRest, p, 8);
        },
        [this](int) { nextCatFrame(cat, timeline); });
    finishSetUp("Guitar", true);
    return true;
}

void GuitarScene::nextCatFrame(eng::Node*, eng::ActionTimeline* timeline) {
    stepTimeline(timeline);
}
