#include "instruments/SaxScene.h"

#include "app/AppShell.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Scancode.h"
#include "engine/scenefile/ActionTimeline.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenScene.h"
#include "helpers/SoundFacade.h"
#include "instruments/BrassScene.h"
#include "instruments/InstrumentAnimations.h"

eng::Scene* SaxScene::createScene() {
    return makeScreenScene<SaxScene>(AppShell::currentFitScale());
}

eng::Scene* SaxScene::makeParentScene() {
    return BrassScene::createScene();
}

SaxScene::~SaxScene() {
    setSelectors.clear();
}

// The set counts from 0 and the key from 1, so set 0 with key 1 gives sax_1_1.
std::string SaxScene::soundName(int set, int key) {
    return "sax_" + to_str(set + 1) + "_" + to_str(key);
}

bool SaxScene::init() {
    if (!beginSetUp()) return false;
    currentSet = 0;
    loadRoot("SaxScene.csb", false);
    makeLists({0, 1, 2, 3, 4, 5});
    for (int t = 0; t < 3; ++t) {
        if (t == 0) {
            for (int j = 1; j <= 6; ++j) {
                eng::Sprite* overlay = sprite("key" + to_str(j));
                overlay->setAnchorPoint({0.5f, 0.5f});
                overlay->setVisible(false);
                addKey(overlay, soundName(0, j));
            }
        }
        eng::Node* selector = child("s" + to_str(t + 1));
        setSelectors.pushBack(selector);
        selector->setVisible(t == 0);
        auto* listener = eng::EventListenerTouchOneByOne::create();
        // The touch is let through, so a tap on a selector still reaches the other listeners.
        listener->setSwallowTouches(false);
        listener->onTouchBegan = [this, selector, t](eng::Touch* touch, eng::Event* event) {
            if (!isSpriteTouched(touch, event, selector)) return false; // hidden selectors count too
            selectSoundSet(t);
            return true;
        };
        eng::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, this);
    }
    timeline = loadTimeline("SaxScene.csb");
    monkey = child("monkey");
    if (timeline) monkey->runAction(timeline);
    emitterSpawn = child("emitterSpawn");
    addBackButton([this] {
        // The way back through the button has every set ready for the next visit.
        for (int set = 0; set < 3; ++set)
            for (int j = 1; j <= 6; ++j)
                uPreloadEffect(soundName(set, j));
        onBackPressed();
    });
    // The fixed point for the notes counts only while both its coordinates are non-zero; otherwise
    // the engine falls back to the key's position.
    startKeyEngine(
        {.emitAtTouchPoint = false, .showKeyWhilePressed = true, .burstEmitter = true}, [](eng::Vec2) {},
        [this](int) { playMonkey(monkey, timeline); }, emitterSpawn->getPosition());
    finishSetUp("Sax", true);
    return true;
}

void SaxScene::selectSoundSet(int set) {
    // Hiding comes before showing, so choosing the current set again leaves its selector visible.
    setSelectors.at(size_t(currentSet))->setVisible(false);
    setSelectors.at(size_t(set))->setVisible(true);
    currentSet = set;
    // The list is refilled in place, since the engine holds a pointer to it; entry j - 1 belongs
    // to key j.
    keySounds->clear();
    for (int j = 1; j <= 6; ++j) {
        keySounds->push_back(soundName(set, j));
        uPreloadEffect(keySounds->back());
    }
}

void SaxScene::playMonkey(eng::Node*, eng::ActionTimeline* timeline) {
    playTimelineOnce(timeline);
}

// The three sets on 1 2 3 (a touch on the set button), the keys along the home row.
std::vector<KeyBinding> SaxScene::keyboardBindings() {
    std::vector<KeyBinding> bindings = keyboard_layout::alongRows(keyNodes());
    for (int t = 0; t < int(setSelectors.size()); ++t)
        bindings.push_back({eng::scancode::k1 + t, setSelectors.at(size_t(t))});
    return bindings;
}
