#pragma once
// The first scene: the splash with "Loading..." in a corner. Every sheet, note image and
// instrument sound starts decoding when the scene is made (while the window opens and its first
// frame is shown); its first update waits for them, fills the caches and hands over to the home
// screen. The same splash stands in for a screen opened before its content has arrived
// (app/LateContent.h) until it is there.
#include "engine/platform/ParallelLoader.h"
#include "engine/scene/Scene.h"
#include "helpers/ScreenRegistry.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class LoadingScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    // The splash until the scene file of the screen of that name is there; then that screen.
    static eng::Scene* createSceneWaitingFor(const std::string& screenName, ScreenFactory make);
    LoadingScene() = default;
    LoadingScene(std::string screenName, ScreenFactory make)
        : waitingFor_(std::move(screenName)), then_(make) {}
    bool init() override;
    void update(float dt) override;

    // What the first update loads, in order.
    static const std::vector<std::string>& sheetNames();
    static std::vector<std::string> noteImageNames();
    static std::vector<std::string> soundNames();

private:
    void loadLaunchContent();
    void openWhenArrived();

    std::unique_ptr<eng::ParallelLoader> loader_;
    std::string waitingFor_; // empty: the launch's loading
    ScreenFactory then_ = nullptr;
};
