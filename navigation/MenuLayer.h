#pragma once
// The strip of instrument entries on top of every main instrument, the way to the grown-ups'
// extras behind the parental gate, and the back key home. Also builds the key engine.
#include "engine/events/EventListener.h"
#include "engine/scene/Scene.h"
#include "navigation/KeyLists.h"

#include <functional>
#include <string>

class MenuLayer : public eng::Layer {
public:
    static MenuLayer* create();
    bool init() override;
    ~MenuLayer() override;
    void onKeyReleased(eng::KeyCode code, eng::Event* event) override;

    void setCurrentSceneIndex(int index, bool markOnly);
    int getCurrentSceneIndex() const { return currentSceneIndex_; }
    void onBackPressed();
    void parentalGateCallback(bool passed, std::string tag);

    // The key engine: one multi-touch listener over the keys, registered on owner.
    static eng::EventListenerTouchAllAtOnce*
    makeListeners(eng::Node* owner, KeySpriteList* keySprites, KeySoundList* keySounds,
                  KeyEmitterLists* keyEmitters, TouchRecordList* activeTouches, bool loopSound,
                  bool stopSoundOnRelease, bool emitAtTouchPoint, bool showKeyWhilePressed, bool burstEmitter,
                  std::function<void(eng::Vec2)> onFingerMoved, std::function<void(int)> onKeyPressed,
                  eng::Vec2 emitterPosition, HitAreaList* hitAreas);

    static constexpr int kEntries = 7;

private:
    eng::RefVector<eng::Node> menuItems_;
    int currentSceneIndex_ = 0;
};
