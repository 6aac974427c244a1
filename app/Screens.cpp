/*
 * Maps names and menu positions to the functions that create screens, so callers need no screen
 * class. Two constant tables hold plain function pointers, and a scene is built only when its
 * entry is called. The name table serves lookup and listing, while the menu table is a separate,
 * shorter selection addressed by index.
 */
#include "app/Screens.h"

#include "extras/ExtrasScene.h"
#include "extras/OurAppsScene.h"
#include "instruments/BellsScene.h"
#include "instruments/BrassScene.h"
#include "instruments/ChimesScene.h"
#include "instruments/DrumsScene.h"
#include "instruments/GuitarScene.h"
#include "instruments/HarpScene.h"
#include "instruments/PercScene.h"
#include "instruments/PianoScene.h"
#include "instruments/SaxScene.h"
#include "instruments/StringsScene.h"
#include "instruments/XyloScene.h"
#include "navigation/PlayScene.h"

#include <utility>

namespace {
using Factory = eng::Scene* (*)();

// A screen can be opened by name only if it has a row here. Names must stay unique, since the
// lookup stops at the first match.
const std::pair<const char*, Factory> kScreens[] = {
    {"Play", &PlayScene::createScene},       {"Extras", &ExtrasScene::createScene},
    {"OurApps", &OurAppsScene::createScene}, {"Bells", &BellsScene::createScene},
    {"Brass", &BrassScene::createScene},     {"Chimes", &ChimesScene::createScene},
    {"Drums", &DrumsScene::createScene},     {"Guitar", &GuitarScene::createScene},
    {"Harp", &HarpScene::createScene},       {"Perc", &PercScene::createScene},
    {"Piano", &PianoScene::createScene},     {"Sax", &SaxScene::createScene},
    {"Strings", &StringsScene::createScene}, {"Xylo", &XyloScene::createScene},
};

// Menu entries in strip order.
const Factory kMenu[7] = {&XyloScene::createScene,   &DrumsScene::createScene, &PianoScene::createScene,
                          &BrassScene::createScene,  &PercScene::createScene,  &ChimesScene::createScene,
                          &StringsScene::createScene};
} // namespace

// Valid indices are 0 to 6; -1 or 7 gives null. The limit must change together with the size of
// kMenu.
eng::Scene* makeMenuScene(int index) {
    if (index < 0 || index >= 7) return nullptr;
    return kMenu[index]();
}

eng::Scene* makeHomeScene() {
    return PlayScene::createScene();
}

// Depends on the "Extras" row of the name table: renaming that row would make this return null.
eng::Scene* makeExtrasScene() {
    return makeSceneNamed("Extras");
}

// The comparison is case-sensitive: "Xylo" finds its screen, "xylo" gives null.
eng::Scene* makeSceneNamed(const std::string& name) {
    for (const auto& [n, f] : kScreens)
        if (name == n) return f();
    return nullptr;
}

std::vector<std::string> screenNames() {
    std::vector<std::string> out;
    for (const auto& s : kScreens)
        out.push_back(s.first);
    return out;
}
