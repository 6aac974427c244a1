#include "engine/scene/Scene.h"

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace eng {

Scene* Scene::create() {
    return createAndInit<Scene>();
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getDesignSize());
    return true;
}

Layer* Layer::create() {
    return createAndInit<Layer>();
}

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getDesignSize());
    return true;
}

Layer::~Layer() {
    // Drops the layer's own reference; ~Node runs next and has the dispatcher remove this node's
    // listeners.
    if (keyboardListener_) keyboardListener_->release();
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == (keyboardListener_ != nullptr)) return;
    if (!enabled) {
        EventDispatcher::instance().removeEventListener(keyboardListener_);
        keyboardListener_->release();
        keyboardListener_ = nullptr;
        return;
    }
    keyboardListener_ = EventListenerKeyboard::create();
    keyboardListener_->retain();
    keyboardListener_->onKeyPressed = [this](KeyCode c, Event* e) {
        if (isPhoneKey(c)) onKeyPressed(c, e);
    };
    keyboardListener_->onKeyReleased = [this](KeyCode c, Event* e) {
        if (isPhoneKey(c)) onKeyReleased(c, e);
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(keyboardListener_, this);
}

} // namespace eng
