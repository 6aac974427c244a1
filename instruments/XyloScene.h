#pragma once
// Eight xylophone bars, two mallets that fly to the bar just played and strike it, and a
// hedgehog whose eyes follow the finger.
#include "instruments/InstrumentScene.h"

class XyloScene : public InstrumentScene {
public:
    static constexpr int kMenuIndex = 0;
    static eng::Scene* createScene();
    bool init() override;

    void playStickAnim(int index);
    static void playStickRotation(eng::Node* node);

    eng::Node* getStick1() const { return stick1; }
    eng::Node* getStick2() const { return stick2; }
    int getLastStick1Key() const { return lastStick1Key; }
    int getLastStick2Key() const { return lastStick2Key; }

private:
    eng::Node* stick1 = nullptr;
    eng::Node* stick2 = nullptr;
    int lastStick1Key = 3;
    int lastStick2Key = 6;
    bool nextStickIsSecond = false;
};
