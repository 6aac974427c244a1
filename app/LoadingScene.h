#pragma once
// The first scene: the splash with "Loading..." in a corner. Every sheet, note image and
// instrument sound starts decoding as it is made (beside the splash's own decoding); its first
// frame waits for them, fills the caches, then hands over to the home screen.
#include "engine/platform/ParallelLoader.h"
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

class LoadingScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    bool init() override;
    void update(float dt) override;

    // What the first update loads, in order.
    static const std::vector<std::string>& sheetNames();
    static std::vector<std::string> noteImageNames();
    static std::vector<std::string> soundNames();

private:
    eng::ParallelLoader loader_;
};
