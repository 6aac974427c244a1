#include "instruments/InstrumentScene.h"

#include "app/AppShell.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Widget.h"
#include "helpers/ContentLookup.h"
#include "helpers/NodeHelpers.h"
#include "helpers/SoundFacade.h"
#include "host/NativeHelper.h"
#include "navigation/MenuLayer.h"

InstrumentScene::~InstrumentScene() {
    // Goes first because it was given pointers to the sprite and sound lists freed below.
    midiFingers.reset();
    // The lists are still null when init() ended before makeLists().
    if (keySprites) keySprites->clear();
    if (keySounds) keySounds->clear();
    if (activeTouches) {
        for (MTouch* t : *activeTouches)
            t->keyNode = nullptr;
        activeTouches->clear();
    }
    if (keyEmitters) {
        // Taken by reference so that the slot itself is nulled once its list is deleted.
        for (EmitterList*& list : *keyEmitters) {
            list->clear();
            delete list;
            list = nullptr;
        }
        keyEmitters->clear();
    }
    delete[] noteColors;
    delete keySprites;
    delete keySounds;
    delete keyEmitters;
    delete activeTouches;
}

bool InstrumentScene::beginSetUp() {
    if (!eng::Layer::init()) return false;
    if (AppShell* app = AppShell::getInstance()) {
        horizontalMargin = app->horizontalMargin;
        verticalMargin = app->verticalMargin;
    }
    return true;
}

void InstrumentScene::loadRoot(const std::string& file, bool mainScene) {
    root = eng::SceneReader::createNodeWithFile(file);
    if (!root) {
        // Content is trusted; a broken file still leaves a scene that does not crash.
        eng::warn("scene file %s could not be loaded", file.c_str());
        root = eng::Node::create();
        root->setContentSize({960, 640});
    }
    addChild(root);
    if (mainScene) translateNode(child("menu_gora"), {0, verticalMargin});
}

eng::Node* InstrumentScene::child(const std::string& name) const {
    return requireNode<eng::Node>(root, name);
}

eng::Sprite* InstrumentScene::sprite(const std::string& name) const {
    return requireNode<eng::Sprite>(root, name);
}

void InstrumentScene::setUpEyes(eng::Vec2 shift) {
    leftEye = child("left_eye");
    rightEye = child("right_eye");
    for (eng::Node* eye : {leftEye, rightEye}) {
        eye->setAnchorPoint({0.5f, 0.5f});
        translateNode(eye, shift);
    }
    // Read after the shift, so that eyesLookAt() moves the pupils around their place on this
    // screen.
    leftEyeRest = leftEye->getPosition();
    rightEyeRest = rightEye->getPosition();
}

void InstrumentScene::eyesLookAt(eng::Vec2 target, float radius) {
    lookAt(leftEye, leftEyeRest, target, radius);
    lookAt(rightEye, rightEyeRest, target, radius);
}

void InstrumentScene::makeLists(const std::vector<int>& colors) {
    // Call once, before any key is added; a second call would overwrite the owning pointers.
    keySprites = new KeySpriteList();
    keySounds = new KeySoundList();
    keyEmitters = new KeyEmitterLists();
    activeTouches = new TouchRecordList();
    // The length is not kept, so `colors` needs at least one entry for each key added later.
    noteColors = new int[colors.size()];
    for (size_t i = 0; i < colors.size(); ++i)
        noteColors[i] = colors[i];
}

void InstrumentScene::addKeys(const std::string& keyPrefix, int count, const std::string& soundPrefix,
                              const std::function<void(eng::Sprite*, int)>& setUp) {
    for (int i = 1; i <= count; ++i) {
        eng::Sprite* key = sprite(keyPrefix + to_str(i));
        // Node names count from 1 and indexes from 0: "brass1" is set up with index 0.
        if (setUp) setUp(key, i - 1);
        addKey(key, soundPrefix + to_str(i));
    }
}

void InstrumentScene::addKey(eng::Sprite* key, const std::string& sound) {
    // Taken before the push, so it is the new key's own index and picks its colour.
    size_t index = keySprites->size();
    keySprites->pushBack(key);
    keySounds->push_back(sound);
    uPreloadEffect(sound);
    auto* emitters = new EmitterList();
    // Three emitters for each key, one per picture: colour 2 uses note20.png, note21.png and
    // note22.png.
    for (int j = 0; j < 3; ++j) {
        eng::ParticleSystemQuad* e =
            createNotesEmitter("note" + to_str(noteColors[index]) + to_str(j) + ".png");
        addChild(e);
        emitters->pushBack(e);
    }
    keyEmitters->push_back(emitters);
}

eng::ActionTimeline* InstrumentScene::loadTimeline(const std::string& file) {
    return eng::SceneReader::createTimeline(file);
}

void InstrumentScene::onButtonTapped(const std::string& name, std::function<void()> action) {
    auto* button = requireNode<eng::ui::Widget>(root, name);
    button->addTouchEventListener([action](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        // Acts only when the touch ends as a tap, not when it begins or is cancelled.
        if (type == eng::ui::Widget::TouchEventType::ENDED) action();
    });
}

void InstrumentScene::addBackButton(std::function<void()> goBack) {
    translateNode(child("back"), {-horizontalMargin, 0});
    onButtonTapped("back", std::move(goBack));
}

void InstrumentScene::startKeyEngine(KeyFlags flags, std::function<void(eng::Vec2)> onFingerMoved,
                                     std::function<void(int)> onKeyPressed, eng::Vec2 emitterPosition) {
    keyListener =
        MenuLayer::makeListeners(this, keySprites, keySounds, keyEmitters, activeTouches, false, false,
                                 flags.emitAtTouchPoint, flags.showKeyWhilePressed, flags.burstEmitter,
                                 std::move(onFingerMoved), std::move(onKeyPressed), emitterPosition, nullptr);
}

void InstrumentScene::addMenu(int sceneIndex) {
    MenuLayer* menu = MenuLayer::create();
    if (!menu) return;
    // With a margin of 20, a root 640 high and a menu 100 high, y is 560.
    menu->setPosition(0, verticalMargin + root->getContentSize().height - menu->getContentSize().height);
    menu->setCurrentSceneIndex(sceneIndex, true);
    addChild(menu);
}

void InstrumentScene::finishSetUp(const std::string& screenName, bool subInstrument) {
    if (NativeHelper::getAppType() == "slideme") NativeHelper::hideBanner();
    NativeHelper::reportScreenChange(screenName);
    if (subInstrument) setKeyboardEnabled(true);
    // Needs the finished key list, which the bindings are made from; the virtual call lets a
    // subclass choose its layout.
    KeyboardFingers::attach(this, keyboardBindings());
    midiFingers = std::make_unique<MidiFingers>(keySprites, keySounds);
}

void InstrumentScene::onEnter() {
    eng::Layer::onEnter();
    // Listening lasts only while the scene is on stage, from here to onExit().
    if (midiFingers) midiFingers->listen();
}

void InstrumentScene::onExit() {
    if (midiFingers) midiFingers->leave();
    eng::Layer::onExit();
}

std::vector<KeyBinding> InstrumentScene::keyboardBindings() {
    return keyboard_layout::alongRows(keyNodes());
}

std::vector<eng::Node*> InstrumentScene::keyNodes() const {
    // Keeps the key order, so position i is still key i.
    return std::vector<eng::Node*>(keySprites->begin(), keySprites->end());
}

void SubInstrumentScene::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::KEY_BACK) onBackPressed();
}

void SubInstrumentScene::onBackPressed() {
    // The parent is built only now; if that fails, the present screen stays.
    eng::Scene* parent = makeParentScene();
    if (parent) eng::Director::getInstance()->replaceScene(eng::TransitionSlideInB::create(0.5f, parent));
}
