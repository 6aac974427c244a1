/*
 * Turns touches into pressed keys: a finger that presses a key gets an MTouch record, which stays
 * listed until the finger leaves the key, lifts or is cancelled. The records in activeTouches are
 * the state the handlers share; they link a touch id to its key and to the sound to stop.
 * MenuLayer::makeListeners packs its arguments into a config, and buildKeyEngineListener copies
 * that for the listener. The lists themselves are not copied, so they must outlive the listener.
 */
#include "navigation/KeyEngine.h"

#include "engine/events/EventDispatcher.h"
#include "helpers/NodeHelpers.h"
#include "helpers/SoundFacade.h"
#include "navigation/FingerVolume.h"
#include "navigation/MenuLayer.h"

#include <memory>

namespace {

// Highest tag wins; equal tags go to the lowest index; tags below 0 never win.
int hitKey(const KeyEngineConfig& c, eng::Touch* touch, eng::Event* event) {
    int bestTag = -1;
    int hit = -1;
    for (size_t i = 0; i < c.keySprites->size(); ++i) {
        // Hit areas run parallel to the sprites: area i is tested in place of key i, while the tag
        // still comes from the sprite.
        eng::Node* test = c.hitAreas ? c.hitAreas->at(i) : c.keySprites->at(i);
        int tag = c.keySprites->at(i)->getTag();
        if (isSpriteTouched(touch, event, test) && tag > bestTag) {
            bestTag = tag;
            hit = int(i);
        }
    }
    return hit;
}

MTouch* recordFor(const KeyEngineConfig& c, int touchId) {
    for (MTouch* r : *c.activeTouches)
        if (r->touchId == touchId) return r;
    return nullptr;
}

eng::Vec2 spawnPoint(const KeyEngineConfig& c, eng::Touch* touch, int key) {
    if (c.emitAtTouchPoint) return c.owner->convertToNodeSpace(touch->getLocation());
    // A point with either coordinate at 0 counts as not set, so (0, 200) gives the key's own
    // position.
    if (c.emitterPosition.x != 0 && c.emitterPosition.y != 0) return c.emitterPosition;
    return c.keySprites->at(size_t(key))->getPosition();
}

void press(const KeyEngineConfig& c, eng::Touch* touch, int key) {
    MTouch* record = MTouch::create();
    record->touchId = touch->getId();
    record->soundId =
        uPlayEffect(c.keySounds->at(size_t(key)), c.loopSound, finger_volume::of(touch->getId()));
    record->keyNode = c.keySprites->at(size_t(key));
    record->keyIndex = key;
    // The record is listed before onKeyPressed runs, so the callback already finds the key held.
    c.activeTouches->pushBack(record);
    if (c.showKeyWhilePressed) record->keyNode->setVisible(true);
    playNotesEmitterAt(spawnPoint(c, touch, key), c.keyEmitters->at(size_t(key)), c.burstEmitter);
    c.onKeyPressed(key);
}

void release(const KeyEngineConfig& c, MTouch* record) {
    record->retain(); // the list holds the only other reference
    if (c.stopSoundOnRelease) uStopEffect(uint32_t(record->soundId));
    c.activeTouches->eraseObject(record);
    if (c.showKeyWhilePressed && record->keyNode) record->keyNode->setVisible(false);
    stopEmitters(c.keyEmitters->at(size_t(record->keyIndex)));
    record->release();
}

// Ids without a record, such as those of fingers that landed off the keys, are passed over.
void releaseAll(const KeyEngineConfig& c, const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* t : touches)
        if (MTouch* r = recordFor(c, t->getId())) release(c, r);
}

} // namespace

eng::EventListenerTouchAllAtOnce* buildKeyEngineListener(const KeyEngineConfig& config) {
    config.activeTouches->clear();
    for (const std::string& sound : *config.keySounds)
        uPreloadEffect(sound);

    // The handlers share one copy on the heap, because the caller's config may be gone when a
    // touch arrives.
    auto shared = std::make_shared<KeyEngineConfig>(config);
    auto* listener = eng::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [shared](const std::vector<eng::Touch*>& touches, eng::Event* event) {
        const KeyEngineConfig& c = *shared;
        for (eng::Touch* t : std::vector<eng::Touch*>(touches)) {
            int key = hitKey(c, t, event);
            if (key < 0) continue;
            // The records are searched anew for each finger, so two fingers landing on one key in
            // the same event sound it once.
            bool held = false;
            for (MTouch* r : *c.activeTouches)
                held = held || r->keyIndex == key;
            if (held) continue; // another finger holds it: a landing finger does not retrigger
            press(c, t, key);
        }
    };
    listener->onTouchesMoved = [shared](const std::vector<eng::Touch*>& touches, eng::Event* event) {
        const KeyEngineConfig& c = *shared;
        std::vector<eng::Touch*> list(touches);
        for (eng::Touch* t : list) {
            MTouch* record = recordFor(c, t->getId());
            // A sliding finger is not checked against the keys others hold, so it sounds such a
            // key again.
            int key = hitKey(c, t, event);
            if (key >= 0) {
                // A finger still on its own key changes nothing, so small moves neither cut the
                // note nor restart it.
                if (record && record->keyNode == c.keySprites->at(size_t(key))) continue;
                // Leaving a key frees the finger; the new key sounds on the next move event.
                if (record)
                    release(c, record);
                else
                    press(c, t, key);
            } else if (record) {
                release(c, record);
            }
        }
        // Called once per move event with the last finger of the batch, whether or not it is on a
        // key. Both callbacks must be set, since calling an empty std::function throws.
        if (!list.empty()) c.onFingerMoved(c.owner->convertToNodeSpace(list.back()->getLocation()));
    };
    listener->onTouchesEnded = [shared](const std::vector<eng::Touch*>& touches, eng::Event*) {
        releaseAll(*shared, std::vector<eng::Touch*>(touches));
    };
    listener->onTouchesCancelled = [shared](const std::vector<eng::Touch*>& touches, eng::Event*) {
        releaseAll(*shared, std::vector<eng::Touch*>(touches));
    };
    eng::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, config.owner);
    return listener;
}

eng::EventListenerTouchAllAtOnce* MenuLayer::makeListeners(
    eng::Node* owner, KeySpriteList* keySprites, KeySoundList* keySounds, KeyEmitterLists* keyEmitters,
    TouchRecordList* activeTouches, bool loopSound, bool stopSoundOnRelease, bool emitAtTouchPoint,
    bool showKeyWhilePressed, bool burstEmitter, std::function<void(eng::Vec2)> onFingerMoved,
    std::function<void(int)> onKeyPressed, eng::Vec2 emitterPosition, HitAreaList* hitAreas) {
    KeyEngineConfig c;
    c.owner = owner;
    c.keySprites = keySprites;
    c.keySounds = keySounds;
    c.keyEmitters = keyEmitters;
    c.activeTouches = activeTouches;
    c.loopSound = loopSound;
    c.stopSoundOnRelease = stopSoundOnRelease;
    c.emitAtTouchPoint = emitAtTouchPoint;
    c.showKeyWhilePressed = showKeyWhilePressed;
    c.burstEmitter = burstEmitter;
    c.onFingerMoved = std::move(onFingerMoved);
    c.onKeyPressed = std::move(onKeyPressed);
    c.emitterPosition = emitterPosition;
    c.hitAreas = hitAreas;
    return buildKeyEngineListener(c);
}
