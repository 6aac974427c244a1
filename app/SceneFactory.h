#pragma once
// Every screen is a layer in a scene of its own: create the scene, create the layer and run its
// set-up, scale the layer by the fitting scale, add it. A layer whose set-up fails is discarded
// and no scene is returned.
#include "app/AppShell.h"
#include "engine/scene/Scene.h"

template <class ScreenLayer> eng::Scene* makeScreenScene() {
    eng::Scene* scene = eng::Scene::create();
    auto* layer = new ScreenLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    AppShell* app = AppShell::getInstance();
    layer->setScale(app ? app->fitScale : 1.0f);
    scene->addChild(layer);
    return scene;
}
