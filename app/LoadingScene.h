#pragma once
// The first scene: the splash with "Loading..." in a corner. Every sheet, note image and
// instrument sound starts decoding when the scene is made (while the window opens and its first
// frame is shown); its first update waits for them, fills the caches and hands over to the home
// screen.
#include "engine/platform/ParallelLoader.h"
#include "engine/scene/Scene.h"

#include <memory>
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
    std::unique_ptr<eng::ParallelLoader> loader_;
};
