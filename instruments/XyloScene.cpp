#include "instruments/XyloScene.h"

#include "app/AppShell.h"
#include "engine/actions/Action.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenScene.h"

namespace {
constexpr float kStickHeadOffset = 59; // from a bar's x to the mallet's grip
constexpr float kEyeRadius = 6;
} // namespace

eng::Scene* XyloScene::createScene() {
    return makeScreenScene<XyloScene>(AppShell::currentFitScale());
}

bool XyloScene::init() {
    if (!beginSetUp()) return false;
    lastStick1Key = 3;
    lastStick2Key = 6;
    nextStickIsSecond = false;
    loadRoot("XyloScene.csb", true);
    makeLists({0, 0, 1, 1, 6, 2, 2, 3});
    addKeys("xylo", 8, "xylo", [](eng::Sprite* bar, int) {
        bar->setAnchorPoint({0.5f, 0.5f});
        bar->setVisible(false); // lit overlays, shown while pressed
    });
    eng::Vec2 shift(-horizontalMargin, verticalMargin);
    translateNode(child("hedgehog"), shift);
    setUpEyes(shift);
    stick1 = child("stick1");
    stick2 = child("stick2");
    // The pivot is the bottom middle, so a stick swings about its lower end.
    stick1->setAnchorPoint({0.5f, 0});
    stick2->setAnchorPoint({0.5f, 0});
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = true, .burstEmitter = true},
        [this](eng::Vec2 p) { eyesLookAt(p, kEyeRadius); }, [this](int k) { playStickAnim(k); });
    addMenu(kMenuIndex);
    finishSetUp("Xylo", false);
    return true;
}

void XyloScene::playStickRotation(eng::Node* node) {
    // Starting from 15 degrees keeps a fast repeat from beginning mid-swing; the strike takes
    // 0.025 s and the return 0.175 s.
    node->setRotation(15);
    node->stopAllActions();
    node->runAction(
        eng::Sequence::create(eng::RotateTo::create(0.025f, 0), eng::RotateTo::create(0.175f, 15)));
}

void XyloScene::playStickAnim(int index) {
    if (index == lastStick1Key) {
        playStickRotation(stick1);
        return;
    }
    if (index == lastStick2Key) {
        playStickRotation(stick2);
        return;
    }
    // From the start values, bar 0 moves stick 1, bar 0 again strikes in place, and bar 5 then
    // moves stick 2.
    float barX = keySprites->at(size_t(index))->getPositionX();
    if (nextStickIsSecond) {
        stick2->setPositionX(barX + kStickHeadOffset);
        playStickRotation(stick2);
        lastStick2Key = index;
        nextStickIsSecond = false;
    } else {
        stick1->setPositionX(barX + kStickHeadOffset);
        playStickRotation(stick1);
        lastStick1Key = index;
        nextStickIsSecond = true;
    }
}
