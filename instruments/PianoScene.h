#pragma once
// Seventeen keys laid out as on a piano, lit while held, and a hedgehog watching the finger.
#include "instruments/InstrumentScene.h"

class PianoScene : public InstrumentScene {
public:
    static constexpr int kMenuIndex = 2;
    static eng::Scene* createScene();
    bool init() override;
    static bool isBlackKey(int keyIndex);

protected:
    std::vector<KeyBinding> keyboardBindings() override;

private:
    void layOutKeys();
};
