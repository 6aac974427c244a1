#pragma once
// Every screen is a layer in a scene of its own: create the scene, create the layer and run its
// set-up, scale the layer by the fitting scale (the application's, AppShell::currentFitScale),
// add it. A layer whose set-up fails is discarded and no scene is returned.
#include "engine/scene/Scene.h"

#include <utility>

// args: the layer's constructor's.
template <class ScreenLayer, class... Args> eng::Scene* makeScreenScene(float fitScale, Args&&... args) {
    eng::Scene* scene = eng::Scene::create();
    auto* layer = new ScreenLayer(std::forward<Args>(args)...);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    layer->setScale(fitScale);
    scene->addChild(layer);
    return scene;
}
