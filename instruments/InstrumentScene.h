#pragma once
// What every instrument scene shares: the scene file's tree, the key lists handed to the key
// engine, the note emitters, the menu overlay (main scenes) or the back way (sub-instruments),
// and the teardown that frees the lists.
#include "engine/events/EventListener.h"
#include "engine/scene/Scene.h"
#include "navigation/KeyLists.h"
#include "navigation/KeyboardFingers.h"
#include "navigation/MidiFingers.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class ActionTimeline;
}

class InstrumentScene : public eng::Layer {
public:
    ~InstrumentScene() override;

    KeySpriteList* getKeySprites() const { return keySprites; }
    KeySoundList* getKeySounds() const { return keySounds; }
    eng::Node* getLeftEye() const { return leftEye; }
    eng::Node* getRightEye() const { return rightEye; }
    eng::Vec2 getLeftEyeRest() const { return leftEyeRest; }
    eng::Vec2 getRightEyeRest() const { return rightEyeRest; }
    TouchRecordList* getActiveTouches() const { return activeTouches; }
    KeyEmitterLists* getKeyEmitters() const { return keyEmitters; }
    eng::Node* getRoot() const { return root; }
    MidiFingers* getMidiFingers() const { return midiFingers.get(); }

    // MIDI notes play the screen in front; notes held when it leaves are lifted with it.
    void onEnter() override;
    void onExit() override;

protected:
    struct KeyFlags {
        bool emitAtTouchPoint = true;
        bool showKeyWhilePressed = false;
        bool burstEmitter = true;
    };

    // Base layer set-up and the margins.
    bool beginSetUp();
    // Loads the scene file as the root; main scenes move "menu_gora" up by the vertical margin.
    void loadRoot(const std::string& file, bool mainScene);
    // Empty key lists and the note colour of each key.
    void makeLists(const std::vector<int>& colors);
    // The key loop: key = root's child prefix + i, the scene's own set-up, then its sound and emitters.
    void addKeys(const std::string& keyPrefix, int count, const std::string& soundPrefix,
                 const std::function<void(eng::Sprite* key, int index)>& setUp = {});
    // One key: appended to the lists with its sound (preloaded) and three emitters of its colour.
    void addKey(eng::Sprite* key, const std::string& sound);
    eng::ActionTimeline* loadTimeline(const std::string& file);
    // Sub-instruments: the root's "back" button moves left by the margin and goes back when lifted on.
    void addBackButton(std::function<void()> goBack);
    // A button of the root that runs action when a touch ends on it.
    void onButtonTapped(const std::string& name, std::function<void()> action);
    void startKeyEngine(KeyFlags flags, std::function<void(eng::Vec2)> onFingerMoved,
                        std::function<void(int)> onKeyPressed, eng::Vec2 emitterPosition = {});
    // Main scenes: the menu overlay at the top, marking this scene's entry.
    void addMenu(int sceneIndex);
    // Banner in the "slideme" flavour, the screen report, the back key for sub-instruments, the
    // computer keys that play the keys (keyboardBindings) and the MIDI notes that do.
    void finishSetUp(const std::string& screenName, bool subInstrument);
    // Which computer key plays what: by default the keys along the keyboard's rows in screen order.
    virtual std::vector<KeyBinding> keyboardBindings();
    std::vector<eng::Node*> keyNodes() const;

    // Pupils that follow the finger: "left_eye" and "right_eye" get anchor (0.5, 0.5) and move by
    // shift; their rest points are where they are afterwards.
    void setUpEyes(eng::Vec2 shift);
    void eyesLookAt(eng::Vec2 target, float radius);

    eng::Node* child(const std::string& name) const;
    eng::Sprite* sprite(const std::string& name) const;

    eng::Node* root = nullptr;
    KeySpriteList* keySprites = nullptr;
    KeySoundList* keySounds = nullptr;
    KeyEmitterLists* keyEmitters = nullptr;
    int* noteColors = nullptr;
    TouchRecordList* activeTouches = nullptr;
    eng::EventListenerTouchAllAtOnce* keyListener = nullptr;
    float horizontalMargin = 0;
    float verticalMargin = 0;
    eng::Node* leftEye = nullptr;
    eng::Node* rightEye = nullptr;
    eng::Vec2 leftEyeRest, rightEyeRest;
    std::unique_ptr<MidiFingers> midiFingers;
};

// A sub-instrument: the back button and the back key return to the parent scene, which slides
// in from the bottom.
class SubInstrumentScene : public InstrumentScene {
public:
    void onKeyReleased(eng::KeyCode code, eng::Event* event) override;
    virtual void onBackPressed();

protected:
    virtual eng::Scene* makeParentScene() = 0;
};
