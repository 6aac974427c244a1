#pragma once
// Five small percussion pieces, each with a frame animation of its own, and a monkey whose
// pupils follow the finger.
#include "engine/actions/Animate.h"
#include "instruments/InstrumentScene.h"

class PercScene : public InstrumentScene {
public:
    static constexpr int kMenuIndex = 4;
    static eng::Scene* createScene();
    bool init() override;
    ~PercScene() override;
    const eng::RefVector<eng::Animation>& getPieceAnimations() const { return pieceAnimations; }

protected:
    std::vector<KeyBinding> keyboardBindings() override;

private:
    eng::RefVector<eng::Animation> pieceAnimations;
};
