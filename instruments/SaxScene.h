#pragma once
// Six sax keys with three sound sets chosen by the selectors; notes come from one fixed point
// and a monkey dances on every note.
#include "instruments/InstrumentScene.h"

class SaxScene : public SubInstrumentScene {
public:
    static eng::Scene* createScene();
    bool init() override;
    ~SaxScene() override;
    static void playMonkey(eng::Node* node, eng::ActionTimeline* timeline);
    int getCurrentSet() const { return currentSet; }
    const eng::RefVector<eng::Node>& getSetSelectors() const { return setSelectors; }
    KeySoundList* getKeySounds() const { return keySounds; }

protected:
    eng::Scene* makeParentScene() override;
    std::vector<KeyBinding> keyboardBindings() override;

private:
    void selectSoundSet(int set);
    static std::string soundName(int set, int key);

    eng::RefVector<eng::Node> setSelectors;
    eng::Node* monkey = nullptr;
    eng::Node* emitterSpawn = nullptr;
    int32_t currentSet = 0;
    eng::ActionTimeline* timeline = nullptr;
};
