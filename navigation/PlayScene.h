#pragma once
// The home screen: a pulsing play button into the instruments, the logo, a shelf that rises
// with one featured app of the catalogue, and the ad-network button. Any key release quits.
#include "engine/scene/Scene.h"

#include <string>

namespace eng::ui {
class Button;
}

class PlayScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    bool init() override;
    void update(float dt) override;
    void onKeyReleased(eng::KeyCode code, eng::Event* event) override;
    void parentalGateCallback(bool passed, std::string tag);

    eng::Node* getPlayButton() const { return playButton; }
    eng::Node* getShelf() const { return shelf; }
    eng::ui::Button* getFeaturedButton() const { return featuredButton; }
    eng::ui::Button* getAdButton() const { return adButton; }

private:
    void playShelfEntrance();

    eng::Node* root = nullptr;
    eng::Node* tv = nullptr;
    eng::Node* shelf = nullptr;
    eng::ui::Button* featuredButton = nullptr;
    eng::ui::Button* adButton = nullptr;
    eng::Node* playButton = nullptr;
};
