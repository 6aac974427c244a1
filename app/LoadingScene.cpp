#include "app/LoadingScene.h"

#include "app/AppShell.h"
#include "app/LateContent.h"
#include "app/Screens.h"
#include "engine/base/Log.h"
#include "engine/io/ComingFiles.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/ParallelLoader.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenScene.h"
#include "helpers/SoundFacade.h"

eng::Scene* LoadingScene::createScene() {
    return makeScreenScene<LoadingScene>(AppShell::currentFitScale());
}

eng::Scene* LoadingScene::createSceneWaitingFor(const std::string& screenName, ScreenFactory make) {
    return makeScreenScene<LoadingScene>(AppShell::currentFitScale(), screenName, make);
}

namespace {
const char* const kHomeBackground = "bg_meadow.jpg"; // PlayScene.csb's background
} // namespace

const std::vector<std::string>& LoadingScene::sheetNames() {
    static const std::vector<std::string> sheets = {"sprites.plist", "sprites2.plist", "sprites3.plist",
                                                    "sprites4.plist"};
    return sheets;
}

// Seven values of c times three of v give 21 names, from note00.png to note62.png. The update
// walks this list twice, to load the images and to mark them as kept, so both passes must see the
// same names.
std::vector<std::string> LoadingScene::noteImageNames() {
    std::vector<std::string> names;
    for (int c = 0; c <= 6; ++c)
        for (int v = 0; v <= 2; ++v)
            names.push_back("note" + to_str(c) + to_str(v) + ".png");
    return names;
}

// Gives 92 names without folder or extension: 50 from the first seven groups, 18 for sax_1_1 to
// sax_3_6, and 24 from the last three. Numbering starts at 1, unlike the note images.
std::vector<std::string> LoadingScene::soundNames() {
    std::vector<std::string> names;
    auto numbered = [&](const std::string& prefix, int count) {
        for (int i = 1; i <= count; ++i)
            names.push_back(prefix + to_str(i));
    };
    numbered("xylo", 8);
    numbered("drum", 5);
    numbered("key", 17);
    numbered("brass", 5);
    numbered("perc", 5);
    numbered("chime", 5);
    numbered("string", 5);
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 6; ++b)
            names.push_back("sax_" + to_str(a) + "_" + to_str(b));
    numbered("bell", 6);
    numbered("harf_", 12);
    numbered("guitar", 6);
    return names;
}

bool LoadingScene::init() {
    if (!eng::Layer::init()) return false;
    AppShell* app = AppShell::getInstance();
    float hm = app ? app->horizontalMargin : 0, vm = app ? app->verticalMargin : 0;

    if (waitingFor_.empty()) loadLaunchContent();

    eng::Sprite* splash = eng::Sprite::create("splash.jpg");
    if (!splash) splash = eng::Sprite::create(); // the label still shows without the picture
    splash->setAnchorPoint({0, 0});
    splash->setPosition(-88, -64);
    addChild(splash);

    eng::Label* label = eng::Label::createWithTTF("Loading...", "Arial", 20);
    label->setHorizontalAlignment(eng::TextHAlignment::LEFT);
    label->setVerticalAlignment(eng::TextVAlignment::CENTER);
    label->setAnchorPoint({0, 0});
    label->setTextColor(eng::Color4B::BLACK);
    label->setPosition(10 - hm, 10 - vm);
    addChild(label);

    scheduleUpdate();
    return true;
}

void LoadingScene::loadLaunchContent() {
    using Kind = LateContent::Kind;
    // Decoding starts now, on threads of its own, so the splash below (12 ms at 2x) decodes beside
    // it; the caches are filled in update(). What is still on its way is loaded when it arrives.
    loader_ = std::make_unique<eng::ParallelLoader>();
    for (const std::string& sheet : sheetNames())
        if (!LateContent::addIfComing(Kind::Sheet, sheet))
            loader_->addAll(eng::SpriteFrameCache::instance().addSpriteFramesJobs(sheet));
    // The home screen's background, decoded with the rest instead of after them on this thread;
    // among the first, as it is one of the longest jobs (9 ms at 2x: started last, it ended 8 ms
    // after all the others). The home screen takes it from the cache (another first screen lets
    // it go).
    loader_->add(eng::TextureCache::instance().addImageJob(kHomeBackground));
    for (const std::string& image : noteImageNames())
        if (!LateContent::addIfComing(Kind::Image, image))
            loader_->add(eng::TextureCache::instance().addImageJob(image));
    for (const std::string& sound : soundNames())
        if (!LateContent::addIfComing(Kind::Sound, sound)) loader_->add(uPreloadEffectJob(sound));
    loader_->start();
}

void LoadingScene::openWhenArrived() {
    // The files that came with the scene file were loaded when they arrived (LateContent).
    if (eng::ComingFiles::isComing(LateContent::sceneFileOf(waitingFor_))) return;
    // Not while the splash still slides in: the transition hands over to the splash alone.
    eng::Director* director = eng::Director::getInstance();
    if (director->getRunningScene() != getParent() || director->getNextScene()) return;
    unscheduleUpdate();
    if (eng::Scene* next = then_()) director->replaceScene(next);
}

void LoadingScene::update(float) {
    if (!waitingFor_.empty()) {
        openWhenArrived();
        return;
    }
    // Still one blocking pass for what is not decoded yet (the files are decoded side by side on
    // every CPU); the caches are filled here, in the order they were added: sheets first, they
    // take longest.
    if (!loader_) return;
    for (const std::string& image : noteImageNames())
        eng::log("%s", image.c_str());
    loader_->finish();
    loader_.reset();
    // The note images stay for the emitters of every screen, even between uses (also those that
    // arrive later).
    for (const std::string& image : noteImageNames())
        eng::TextureCache::instance().keepWhenUnused(image);
    unscheduleUpdate();
    // A screen asked for on the command line (development) stands in for the home screen.
    eng::Scene* next = nullptr;
    const std::string& asked = eng::LaunchOptions::current().sceneName;
    if (!asked.empty()) {
        next = makeSceneNamed(asked);
        if (!next) eng::warn("no screen named %s; opening the home screen", asked.c_str());
    }
    if (!next) next = makeHomeScene();
    eng::Director::getInstance()->replaceScene(next);
}
