#include "app/Screens.h"

#include "app/LateContent.h"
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

void installAppScreens() {
    ScreenTable t;
    t.named = {
        {"Play", &PlayScene::createScene},       {"Extras", &ExtrasScene::createScene},
        {"OurApps", &OurAppsScene::createScene}, {"Bells", &BellsScene::createScene},
        {"Brass", &BrassScene::createScene},     {"Chimes", &ChimesScene::createScene},
        {"Drums", &DrumsScene::createScene},     {"Guitar", &GuitarScene::createScene},
        {"Harp", &HarpScene::createScene},       {"Perc", &PercScene::createScene},
        {"Piano", &PianoScene::createScene},     {"Sax", &SaxScene::createScene},
        {"Strings", &StringsScene::createScene}, {"Xylo", &XyloScene::createScene},
    };
    // Menu entries in strip order.
    t.menu = {&XyloScene::createScene,   &DrumsScene::createScene, &PianoScene::createScene,
              &BrassScene::createScene,  &PercScene::createScene,  &ChimesScene::createScene,
              &StringsScene::createScene};
    t.home = &PlayScene::createScene;
    t.extras = &ExtrasScene::createScene;
    t.gate = &LateContent::open;
    installScreens(std::move(t));
}
