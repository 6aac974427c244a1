#include "instruments/StringsScene.h"

#include "app/AppShell.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/scenefile/ActionTimeline.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenRegistry.h"
#include "helpers/ScreenScene.h"
#include "instruments/GuitarScene.h"
#include "instruments/HarpScene.h"
#include "instruments/InstrumentAnimations.h"

eng::Scene* StringsScene::createScene() {
    return makeScreenScene<StringsScene>(AppShell::currentFitScale());
}

namespace {
template <class Sub> void slideInFromTop(const char* name) {
    if (eng::Scene* s = makeScreen(name, &Sub::createScene))
        eng::Director::getInstance()->replaceScene(eng::TransitionSlideInT::create(0.5f, s));
}
} // namespace

bool StringsScene::init() {
    if (!beginSetUp()) return false;
    loadRoot("StringsScene.csb", true);
    timeline = loadTimeline("StringsScene.csb");
    makeLists({0, 1, 2, 3, 4});
    addKeys("string", 5, "string", [this](eng::Sprite* key, int index) {
        if (index == 2 && timeline) key->runAction(timeline);
    });
    for (const char* name : {"advancedHarp", "advancedGuitar"})
        translateNode(child(name), {-horizontalMargin, 0});
    onButtonTapped("advancedHarp", [] { slideInFromTop<HarpScene>("Harp"); });
    onButtonTapped("advancedGuitar", [] { slideInFromTop<GuitarScene>("Guitar"); });
    translateNode(child("advanced"), {-horizontalMargin, 0});
    startKeyEngine(
        {.emitAtTouchPoint = true, .showKeyWhilePressed = false, .burstEmitter = true}, [](eng::Vec2) {},
        [this](int k) {
            if (k == 2)
                harpAnim(keySprites->at(2), timeline);
            else
                rotateAnim(keySprites->at(size_t(k)));
        });
    addMenu(kMenuIndex);
    finishSetUp("Strings", false);
    return true;
}

// The node goes unused: init has already attached the timeline to the harp, so only the playback
// is started again.
void StringsScene::harpAnim(eng::Node*, eng::ActionTimeline* timeline) {
    playTimelineOnce(timeline);
}

void StringsScene::rotateAnim(eng::Node* node) {
    wobble(node, 2.0f);
}
