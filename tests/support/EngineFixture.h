#pragma once
// Runs each test on a fresh engine: an empty running scene, the fixed 1/60 s clock.
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

class EngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        eng::Director::getInstance()->reset();
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { eng::Director::getInstance()->reset(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            eng::Director::getInstance()->mainLoop(kFrame);
    }
    void seconds(float s) { frames(int(s * 60.0f + 0.5f)); }

    eng::Scene* scene = nullptr;
};
