#pragma once
// The multi-touch key engine: turns a scene's key sprites into a playable instrument.
// Built through MenuLayer::makeListeners; this header holds its pieces for the overlay class.
#include "engine/events/EventListener.h"
#include "navigation/KeyLists.h"

#include <functional>

struct KeyEngineConfig {
    eng::Node* owner = nullptr;
    KeySpriteList* keySprites = nullptr;
    KeySoundList* keySounds = nullptr;
    KeyEmitterLists* keyEmitters = nullptr;
    TouchRecordList* activeTouches = nullptr;
    bool loopSound = false;
    bool stopSoundOnRelease = false;
    bool emitAtTouchPoint = true;
    bool showKeyWhilePressed = false;
    bool burstEmitter = false;
    std::function<void(eng::Vec2)> onFingerMoved;
    std::function<void(int)> onKeyPressed;
    eng::Vec2 emitterPosition;
    HitAreaList* hitAreas = nullptr;
};

eng::EventListenerTouchAllAtOnce* buildKeyEngineListener(const KeyEngineConfig& config);
