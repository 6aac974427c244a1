// The loading scene on the real engine with the built resources: its corner label, its one
// loading pass and the hand-over to the first screen.
#include "app/AppShell.h"
#include "app/LateContent.h"
#include "app/LoadingScene.h"
#include "app/Screens.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/ComingFiles.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/EngineServices.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/render/GLView.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "instruments/BellsScene.h"
#include "instruments/XyloScene.h"
#include "navigation/PlayScene.h"
#include "support/ScopedState.h"
#include "support/ToyFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace {

const std::string kResources = std::string(MT_BINARY_DIR) + "/resources/";

// Written out here rather than taken from the scene, so a changed name or order shows.
std::vector<std::string> expectedSoundFiles() {
    std::vector<std::string> files;
    const std::pair<const char*, int> numbered[] = {{"xylo", 8}, {"drum", 5},  {"key", 17},  {"brass", 5},
                                                    {"perc", 5}, {"chime", 5}, {"string", 5}};
    for (const auto& [prefix, count] : numbered)
        for (int i = 1; i <= count; ++i)
            files.push_back(prefix + std::to_string(i) + ".ogg");
    for (int set = 1; set <= 3; ++set)
        for (int key = 1; key <= 6; ++key)
            files.push_back("sax_" + std::to_string(set) + "_" + std::to_string(key) + ".ogg");
    const std::pair<const char*, int> after[] = {{"bell", 6}, {"harf_", 12}, {"guitar", 6}};
    for (const auto& [prefix, count] : after)
        for (int i = 1; i <= count; ++i)
            files.push_back(prefix + std::to_string(i) + ".ogg");
    return files;
}

std::vector<std::string> expectedNoteImages() {
    std::vector<std::string> names;
    for (char colour = '0'; colour <= '6'; ++colour)
        for (char variant = '0'; variant <= '2'; ++variant)
            names.push_back(std::string("note") + colour + variant + ".png");
    return names;
}

class LoadingSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setOpenGLView(eng::GLView::createWithFrameSize("Music", {1136, 640}));
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(kResources);
        files.setSearchPaths({"res", "sounds_ogg"});
        files.setWritablePath(writable.path());
        eng::UserDefault::destroyInstance();
        eng::installEngineServices();
        eng::AudioEngine::end();
        eng::AudioEngine::setPathResolver([this](const std::string& name) {
            soundsAsked.push_back(name);
            return eng::FileUtils::getInstance().fullPathForFilename(name);
        });
        eng::TextureCache::instance().removeAll();
        eng::SpriteFrameCache::instance().removeAll();
        eng::LaunchOptions::current() = eng::LaunchOptions();
        keptApps_ = app.promotedApps;
        app.promotedApps = new AppItemList();
        toytest::setFitting(0, 0, 1);
    }

    void TearDown() override {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setOpenGLView(nullptr);
        eng::AudioEngine::end();
        eng::installEngineServices();
        // The caches live as long as the process; emptied here so the leak check sees only leaks.
        eng::TextureCache::instance().removeAll();
        eng::SpriteFrameCache::instance().removeAll();
        eng::UserDefault::destroyInstance();
        eng::FileUtils::getInstance().setSearchPaths({});
        eng::FileUtils::getInstance().setWritablePath("");
        eng::LaunchOptions::current() = eng::LaunchOptions();
        eng::ComingFiles::reset();
        LateContent::reset();
        delete app.promotedApps;
        app.promotedApps = keptApps_;
        toytest::setFitting(0, 0, 1);
        eng::AutoreleasePool::instance().drain();
    }

    LoadingScene* start() {
        eng::Director::getInstance()->runWithScene(LoadingScene::createScene());
        return runningLayer<LoadingScene>();
    }

    template <class Layer> static Layer* runningLayer() {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!scene || scene->getChildrenCount() != 1) return nullptr;
        return dynamic_cast<Layer*>(scene->getChildren().front());
    }

    iotest::TempDir writable;
    // The process's one application object (not launched: the test sets the fitting values
    // itself). An object of the test's own would leave no application registered once it went,
    // and screens of later tests would read no fitting.
    AppShell& app = toytest::app();
    AppItemList* keptApps_ = nullptr;
    std::vector<std::string> soundsAsked;
};

TEST_F(LoadingSceneTest, SplashAndLabelSitInTheScreenCorner) {
    struct Case {
        float horizontalMargin, verticalMargin, fitScale;
    };
    for (const Case& c : {Case{88, 0, 0.84507f}, Case{0, 42.667f, 0.88889f}, Case{0, 0, 1}}) {
        SCOPED_TRACE(c.horizontalMargin + c.verticalMargin);
        app.horizontalMargin = c.horizontalMargin;
        app.verticalMargin = c.verticalMargin;
        app.fitScale = c.fitScale;
        eng::Scene* scene = LoadingScene::createScene();
        ASSERT_NE(scene, nullptr);
        scene->retain();
        auto* layer = dynamic_cast<LoadingScene*>(scene->getChildren().at(0));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getScale(), c.fitScale);
        ASSERT_EQ(layer->getChildrenCount(), 2u);

        auto* splash = dynamic_cast<eng::Sprite*>(layer->getChildren()[0]);
        ASSERT_NE(splash, nullptr);
        EXPECT_NE(splash->getTexture(), nullptr) << "splash.jpg is drawn";
        EXPECT_EQ(splash->getAnchorPoint(), eng::Vec2(0, 0));
        EXPECT_EQ(splash->getPosition(), eng::Vec2(-88, -64));

        auto* label = dynamic_cast<eng::Label*>(layer->getChildren()[1]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "Loading...");
        EXPECT_EQ(label->getFontName(), "Arial");
        EXPECT_EQ(label->getFontSize(), 20);
        EXPECT_EQ(label->getHorizontalAlignment(), eng::TextHAlignment::LEFT);
        EXPECT_EQ(label->getVerticalAlignment(), eng::TextVAlignment::CENTER);
        EXPECT_EQ(label->getTextColor(), eng::Color4B::BLACK);
        EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0, 0));
        EXPECT_EQ(label->getPosition(), eng::Vec2(10 - c.horizontalMargin, 10 - c.verticalMargin));
        scene->release();
    }
}

TEST_F(LoadingSceneTest, FirstUpdateLoadsSheetsNotesAndSoundsInOrder) {
    ASSERT_NE(start(), nullptr);
    for (const std::string& note : expectedNoteImages())
        ASSERT_EQ(eng::TextureCache::instance().getTextureForKey(note), nullptr)
            << "nothing is loaded before";

    eng::LogCapture log;
    eng::Director::getInstance()->mainLoop(1.0f / 60);

    // Every frame of every sheet, as the sheet files list them.
    eng::FileUtils& files = eng::FileUtils::getInstance();
    for (const char* sheet : {"sprites.plist", "sprites2.plist", "sprites3.plist", "sprites4.plist"}) {
        eng::ValueMap plist = files.getValueMapFromFile(sheet);
        ASSERT_TRUE(plist.count("frames")) << sheet;
        const eng::ValueMap& frames = plist.at("frames").asValueMap();
        EXPECT_FALSE(frames.empty()) << sheet;
        for (const auto& entry : frames)
            EXPECT_NE(eng::SpriteFrameCache::instance().getSpriteFrameByName(entry.first), nullptr)
                << sheet << ": " << entry.first;
    }

    // Note images under their file names, each logged by name, in order.
    for (const std::string& note : expectedNoteImages())
        EXPECT_NE(eng::TextureCache::instance().getTextureForKey(note), nullptr) << note;
    std::vector<std::string> notesLogged;
    for (const std::string& line : log.lines())
        if (std::regex_match(line, std::regex("note[0-9][0-9]\\.png"))) notesLogged.push_back(line);
    EXPECT_EQ(notesLogged, expectedNoteImages());

    // The 92 sounds, preloaded first (the home screen may ask for more afterwards), all found.
    const std::vector<std::string> sounds = expectedSoundFiles();
    ASSERT_EQ(sounds.size(), 92u);
    ASSERT_GE(soundsAsked.size(), sounds.size());
    EXPECT_EQ(std::vector<std::string>(soundsAsked.begin(), soundsAsked.begin() + 92), sounds);
    for (const std::string& sound : sounds)
        EXPECT_TRUE(std::filesystem::is_regular_file(files.fullPathForFilename(sound))) << sound;

    // Handed over to the home screen: no instrument scene has been made yet.
    EXPECT_NE(runningLayer<PlayScene>(), nullptr);
    EXPECT_EQ(runningLayer<XyloScene>(), nullptr);
}

TEST_F(LoadingSceneTest, HandsOverAfterExactlyOneUpdateWhateverTheFrameTime) {
    for (float dt : {1.0f / 60, 0.0f, 1000.0f, 1e9f}) {
        SCOPED_TRACE(dt);
        eng::Director::getInstance()->reset();
        eng::LogCapture log;
        ASSERT_NE(start(), nullptr);
        eng::Director::getInstance()->mainLoop(dt);
        EXPECT_NE(runningLayer<PlayScene>(), nullptr) << "the home screen after the first update";
        eng::Director::getInstance()->mainLoop(dt);
        eng::Director::getInstance()->mainLoop(dt);
        size_t notes = 0;
        for (const std::string& line : log.lines())
            notes += line == "note00.png";
        EXPECT_EQ(notes, 1u) << "the loading pass ran once";
    }
}

TEST_F(LoadingSceneTest, WhatItLoadsStaysWhileTheSplashGoesWithTheScene) {
    ASSERT_NE(start(), nullptr);
    EXPECT_NE(eng::TextureCache::instance().getTextureForKey("splash.jpg"), nullptr);
    eng::Director::getInstance()->mainLoop(1.0f / 60);
    ASSERT_NE(runningLayer<PlayScene>(), nullptr);
    EXPECT_EQ(eng::TextureCache::instance().getTextureForKey("splash.jpg"), nullptr)
        << "nothing shows it now";
    // Through two more switches nothing shows the notes, and they stay for the emitters.
    for (const char* screen : {"Bells", "Play"}) {
        eng::Director::getInstance()->replaceScene(makeSceneNamed(screen));
        eng::Director::getInstance()->mainLoop(1.0f / 60);
    }
    for (const std::string& note : expectedNoteImages())
        EXPECT_NE(eng::TextureCache::instance().getTextureForKey(note), nullptr) << note;
}

TEST_F(LoadingSceneTest, AScreenAskedForAtLaunchStandsInForTheHomeScreen) {
    struct Case {
        const char* asked;
        bool bells;
        const char* logLine;
    };
    const Case cases[] = {
        {"Bells", true, nullptr},
        {"", false, nullptr},
        {"NoSuchScreen", false, "no screen named NoSuchScreen; opening the home screen"},
        {"bells", false, "no screen named bells; opening the home screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        eng::Director::getInstance()->reset();
        eng::LaunchOptions::current().sceneName = c.asked;
        eng::LogCapture log;
        ASSERT_NE(start(), nullptr);
        eng::Director::getInstance()->mainLoop(1.0f / 60);
        EXPECT_EQ(runningLayer<BellsScene>() != nullptr, c.bells);
        EXPECT_EQ(runningLayer<PlayScene>() != nullptr, !c.bells);
        std::vector<std::string> lines = log.lines();
        bool found = std::find(lines.begin(), lines.end(), c.logLine ? c.logLine : "") != lines.end();
        EXPECT_EQ(found, c.logLine != nullptr);
    }
}

TEST_F(LoadingSceneTest, EveryScreenIsReadFromTheSceneFileItsContentIsWaitedForBy) {
    ASSERT_FALSE(screenNames().empty());
    for (const std::string& name : screenNames())
        EXPECT_TRUE(std::filesystem::is_regular_file(kResources + "res/" + LateContent::sceneFileOf(name)))
            << name;
}

// Content fetched after the launch (the web page's packs): a resource tree of links to the built
// files, some of them announced but not there yet.
TEST_F(LoadingSceneTest, AScreenOpenedBeforeItsContentCameShowsTheSplashThenOpensWithItsSounds) {
    namespace fs = std::filesystem;
    iotest::TempDir tree("mt-late");
    auto late = [](const fs::path& rel) {
        const std::string name = rel.filename().string();
        return name == "XyloScene.csb" || name.rfind("sprites3", 0) == 0 || name.rfind("note", 0) == 0 ||
               name.rfind("xylo", 0) == 0;
    };
    std::vector<std::pair<fs::path, fs::path>> coming; // link, target
    std::vector<std::string> announced;
    for (const char* dir : {"res", "sounds_ogg"}) {
        fs::create_directories(tree.path() + dir);
        for (const auto& entry : fs::directory_iterator(kResources + dir)) {
            if (!entry.is_regular_file()) continue;
            const fs::path link = fs::path(tree.path()) / dir / entry.path().filename();
            if (late(link)) {
                coming.emplace_back(link, entry.path());
                announced.push_back(link.string());
            } else {
                fs::create_symlink(entry.path(), link);
            }
        }
    }
    ASSERT_EQ(coming.size(), 1u + 2u + 21u + 8u) << "the scene, its sheet and texture, the notes, the sounds";
    eng::FileUtils::getInstance().setResourceRoot(tree.path());
    eng::ComingFiles::announce(announced);

    eng::LogCapture log;
    ASSERT_NE(start(), nullptr);
    eng::Director* director = eng::Director::getInstance();
    director->mainLoop(1.0f / 60);
    ASSERT_NE(runningLayer<PlayScene>(), nullptr) << "the home screen does not wait for the rest";
    EXPECT_EQ(std::count(soundsAsked.begin(), soundsAsked.end(), "xylo1.ogg"), 0) << "not looked for yet";
    EXPECT_EQ(eng::SpriteFrameCache::instance().getSpriteFrameByName("xylo_bar1.png"), nullptr);

    // As the play button opens it: sliding in.
    director->replaceScene(eng::TransitionSlideInT::create(0.5f, makeSceneNamed("Xylo")));
    for (int frame = 0; frame < 40; ++frame)
        director->mainLoop(1.0f / 60);
    EXPECT_NE(runningLayer<LoadingScene>(), nullptr) << "the splash while the xylophone's content is away";
    EXPECT_EQ(runningLayer<XyloScene>(), nullptr);
    // Home again, and once more to the xylophone: now its content arrives while the splash slides in.
    director->replaceScene(makeHomeScene());
    director->mainLoop(1.0f / 60);
    director->replaceScene(eng::TransitionSlideInT::create(0.5f, makeSceneNamed("Xylo")));
    director->mainLoop(1.0f / 60);

    for (const auto& [link, target] : coming)
        fs::create_symlink(target, link);
    eng::ComingFiles::arrived();
    EXPECT_NE(eng::SpriteFrameCache::instance().getSpriteFrameByName("xylo_bar1.png"), nullptr)
        << "loaded when it arrived";
    for (const std::string& note : expectedNoteImages())
        EXPECT_NE(eng::TextureCache::instance().getTextureForKey(note), nullptr) << note;
    EXPECT_EQ(std::count(soundsAsked.begin(), soundsAsked.end(), "xylo8.ogg"), 1);
    for (int frame = 0; frame < 40; ++frame)
        director->mainLoop(1.0f / 60);
    ASSERT_NE(runningLayer<XyloScene>(), nullptr) << "the xylophone once its content came";
    EXPECT_TRUE(runningLayer<XyloScene>()->isRunning()) << "entered, after the slide";

    std::vector<std::string> lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Xylo waits for its content"), lines.end());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("unreadable"), std::string::npos) << line;
    eng::FileUtils::getInstance().setResourceRoot(kResources);
}

} // namespace
