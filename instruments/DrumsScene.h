#pragma once
// Five drums; a cat behind the kit flips pose on every hit of the first four, and its pupils
// follow the finger.
#include "instruments/InstrumentScene.h"

class DrumsScene : public InstrumentScene {
public:
    static constexpr int kMenuIndex = 1;
    static eng::Scene* createScene();
    bool init() override;
    void changeCatFrame();
    bool isSecondCatShown() const { return secondCatShown != 0; }

protected:
    std::vector<KeyBinding> keyboardBindings() override;

private:
    eng::Node* cat1 = nullptr;
    eng::Node* cat2 = nullptr;
    int32_t secondCatShown = 0;
};
