#include "app/LateContent.h"

#include "app/LoadingScene.h"
#include "engine/base/Log.h"
#include "engine/io/ComingFiles.h"
#include "engine/render/SpriteFrame.h"
#include "helpers/SoundFacade.h"

#include <utility>
#include <vector>

namespace {

struct Late {
    LateContent::Kind kind;
    std::string name;
};

std::vector<Late>& late() {
    static std::vector<Late> items;
    return items;
}

bool listening = false;

std::string fileOf(const Late& item) {
    return item.kind == LateContent::Kind::Sound ? soundFileFor(item.name) : item.name;
}

} // namespace

bool LateContent::addIfComing(Kind kind, const std::string& name) {
    Late item{kind, name};
    if (!eng::ComingFiles::isComing(fileOf(item))) return false;
    if (!listening) {
        // Arrivals are loaded at once, between frames, so a screen opened later finds them
        // cached, as it would after the launch.
        eng::ComingFiles::onArrival([] { loadArrived(); });
        listening = true;
    }
    late().push_back(std::move(item));
    return true;
}

bool LateContent::loadArrived() {
    std::vector<Late>& items = late();
    std::vector<Late> waiting;
    for (Late& item : items) {
        if (eng::ComingFiles::isComing(fileOf(item))) {
            waiting.push_back(std::move(item));
            continue;
        }
        switch (item.kind) {
        case Kind::Sheet:
            eng::SpriteFrameCache::instance().addSpriteFramesWithFile(item.name);
            break;
        case Kind::Image:
            eng::TextureCache::instance().addImage(item.name);
            break;
        case Kind::Sound:
            uPreloadEffect(item.name);
            break;
        }
    }
    items = std::move(waiting);
    return !items.empty();
}

std::string LateContent::sceneFileOf(const std::string& screenName) {
    return screenName + "Scene.csb";
}

eng::Scene* LateContent::open(const std::string& screenName, ScreenFactory make) {
    // What arrived is in its cache already: the arrival's listener loaded it.
    if (!eng::ComingFiles::isComing(sceneFileOf(screenName))) return make();
    eng::log("%s waits for its content", screenName.c_str());
    return LoadingScene::createSceneWaitingFor(screenName, make);
}

void LateContent::reset() {
    late().clear();
    listening = false;
}
