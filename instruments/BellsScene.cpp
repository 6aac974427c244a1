#include "instruments/BellsScene.h"

#include "app/AppShell.h"
#include "engine/actions/Action.h"
#include "engine/scenefile/ActionTimeline.h"
#include "helpers/ScreenScene.h"
#include "instruments/ChimesScene.h"
#include "instruments/InstrumentAnimations.h"

namespace {
// Each bell turns about a point near its top.
const eng::Vec2 kBellAnchors[6] = {{0.51f, 0.95f}, {0.51f, 0.96f}, {0.52f, 0.95f},
                                   {0.51f, 0.94f}, {0.53f, 0.96f}, {0.51f, 0.95f}};
} // namespace

eng::Scene* BellsScene::createScene() {
    return makeScreenScene<BellsScene>(AppShell::currentFitScale());
}

eng::Scene* BellsScene::makeParentScene() {
    return ChimesScene::createScene();
}

bool BellsScene::init() {
    if (!beginSetUp()) return false;
    loadRoot("BellsScene.csb", false);
    makeLists({0, 1, 2, 3, 4, 6});
    timeline = loadTimeline("BellsScene.csb");
    addKeys("bell", 6, "bell");
    for (int i = 0; i < 6; ++i)
        keySprites->at(size_t(i))->setAnchorPoint(kBellAnchors[i]);
    addBackButton([this] { onBackPressed(); });
    hedgehog = child("hedgehog");
    // Without a timeline the hedgehog stays still, and playTimelineOnce() ignores the null.
    if (timeline) hedgehog->runAction(timeline);
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = false, .burstEmitter = false}, [](eng::Vec2) {},
        [this](int k) {
            rotateAnim(keySprites->at(size_t(k)));
            hedgehogAnim(hedgehog, timeline);
        });
    // True makes the scene listen for the back key, which does the same as the button.
    finishSetUp("Bells", true);
    return true;
}

void BellsScene::rotateAnim(eng::Node* node) {
    wobble(node, 0.5f);
}

void BellsScene::hedgehogAnim(eng::Node*, eng::ActionTimeline* timeline) {
    playTimelineOnce(timeline);
}
