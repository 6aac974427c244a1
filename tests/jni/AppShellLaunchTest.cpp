// The application's launch on the real engine objects, with the host activity in a real JVM.
#include "JvmEnvironment.h"

#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/EngineServices.h"
#include "engine/platform/ScriptHooks.h"
#include "engine/render/GLView.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "extras/PromotionSettings.h"
#include "support/ScopedState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Launches AppShell and checks what it leaves in process-wide engine objects: the view, search
// paths, audio limits, script hooks and the first scene. A test sets globals or a host answer
// first, then calls launch(), then reads the engine state and the host calls recorded by jvmtest.
// The order matters because the launch reads the frame size, any existing view and the store
// flavour while it runs. finish() undoes one launch, so a test can launch several times.
const std::string kResources = std::string(MT_BINARY_DIR) + "/resources/";

class AppShellLaunchTest : public ::testing::Test {
protected:
    // The engine objects outlive a test, so state is reset here as well as in TearDown, whatever
    // ran before.
    void SetUp() override {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setOpenGLView(nullptr);
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(kResources);
        // One path is in place beforehand, so a test can tell that the launch appends its own
        // paths and keeps this one first.
        files.setSearchPaths({"first"});
        files.setWritablePath(writable.path());
        eng::UserDefault::destroyInstance();
        eng::installEngineServices();
        eng::AudioEngine::end();
        // Nothing listens there: the download starts and fails without leaving the machine.
        savedBaseUrl_ = promotionBaseUrl;
        promotionBaseUrl = "http://127.0.0.1:9/apps/";
        jvmtest::takeCalls();
    }

    void TearDown() override {
        // The scene and application go before the caches are emptied and the services they use are
        // closed.
        finish();
        eng::GLView::setDefaultFrameSize({1136, 640});
        eng::AudioEngine::end();
        eng::UserDefault::destroyInstance();
        // The caches live as long as the process; emptied here so the leak check sees only leaks.
        eng::TextureCache::instance().removeAll();
        eng::SpriteFrameCache::instance().removeAll();
        eng::FileUtils::getInstance().setSearchPaths({});
        eng::FileUtils::getInstance().setWritablePath("");
        // The launch registers commands such as "gate" in a global table, which would otherwise
        // carry over to the next test.
        eng::ScriptHooks::clear();
        promotionBaseUrl = savedBaseUrl_;
        // With nullopt the host answers null again, so the last flavour a test set does not decide
        // the next launch.
        jvmtest::setResult("getAppType", std::nullopt);
        jvmtest::takeCalls();
    }

    // The reference holds until the next launch() or finish(), which destroys the application.
    // EXPECT is used because ASSERT needs a function returning void.
    AppShell& launch() {
        if (app_) finish(); // one application at a time
        app_ = std::make_unique<AppShell>();
        EXPECT_TRUE(app_->applicationDidFinishLaunching());
        return *app_;
    }

    // Back to no scene, no view, no download; the list lives as long as its application here.
    void finish() {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setOpenGLView(nullptr);
        // A new client for the next launch starts with no pending requests, which the exact counts
        // in the flavour test rely on.
        eng::network::HttpClient::destroyInstance();
        // TearDown gets here even if nothing was launched, so app_ may be null. The list is
        // reached through the application and must be deleted before it.
        if (app_) delete app_->promotedApps;
        app_.reset();
        eng::AutoreleasePool::instance().drain();
    }

    // Each test has its own folder, removed with the fixture after TearDown has stopped using it.
    iotest::TempDir writable;

private:
    std::unique_ptr<AppShell> app_;
    std::string savedBaseUrl_;
};

// Returns null when no scene runs, when the scene has any number of children but one, or when that
// child is another type.
LoadingScene* runningLoadingScene() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<LoadingScene*>(scene->getChildren().front());
}

// Gives the position of the first call to the method, or calls.size() if there is none, so callers
// compare with the size to test presence. Element 0 of a call is its method name.
size_t indexOf(const std::vector<jvmtest::Call>& calls, const std::string& method) {
    auto it =
        std::find_if(calls.begin(), calls.end(), [&](const jvmtest::Call& c) { return c[0] == method; });
    return size_t(it - calls.begin());
}

TEST_F(AppShellLaunchTest, ConfiguresTheEngineThenRunsTheLoadingScene) {
    eng::GLView::setDefaultFrameSize({2160, 1080});
    // The interval and the audio limit start at values the launch must overwrite; otherwise
    // leftovers from earlier could satisfy the checks below.
    eng::Director::getInstance()->setAnimationInterval(0.5f);
    eng::AudioEngine::setMaxAudioInstance(5);

    AppShell& app = launch();

    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "Music");
    EXPECT_EQ(view->getFrameSize().width, 2160);
    EXPECT_EQ(view->getDesignResolutionSize().width, 960);
    EXPECT_EQ(view->getDesignResolutionSize().height, 640);
    EXPECT_EQ(eng::Director::getInstance()->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_EQ(
        eng::FileUtils::getInstance().getSearchPaths(),
        (std::vector<std::string>{kResources + "first/", kResources + "res/", kResources + "sounds_ogg/"}));
    EXPECT_EQ(eng::AudioEngine::getMaxAudioInstance(), 32);

    std::vector<jvmtest::Call> calls = jvmtest::takeCalls();
    ASSERT_LT(indexOf(calls, "hideBanner"), calls.size());
    EXPECT_LT(indexOf(calls, "hideBanner"), indexOf(calls, "getAppType"))
        << "the banner goes before the flavour test";
    // A missing getAppType would have index calls.size() and still pass the order check above, so
    // its presence is checked separately.
    EXPECT_LT(indexOf(calls, "getAppType"), calls.size());

    // 2:1 is wider than the cap of 1.775.
    EXPECT_NEAR(app.fitScale, 0.84507f, 1e-5);
    // At the cap the 640 design height goes with a width of 640 x 1.775 = 1136. The scale is 960 /
    // 1136 = 0.84507 and the margin (1136 - 960) / 2 = 88.
    EXPECT_NEAR(app.horizontalMargin, 88, 1e-4);
    EXPECT_EQ(app.verticalMargin, 0);
    ASSERT_NE(app.promotedApps, nullptr);
    EXPECT_TRUE(app.promotedApps->empty());
    EXPECT_TRUE(eng::ScriptHooks::hasCommand("gate"));

    // The first scene already sees the fitting and the search paths.
    LoadingScene* loading = runningLoadingScene();
    ASSERT_NE(loading, nullptr) << "the loading scene is the first scene";
    EXPECT_EQ(loading->getScale(), app.fitScale);
    auto* splash = dynamic_cast<eng::Sprite*>(loading->getChildren().at(0));
    ASSERT_NE(splash, nullptr);
    EXPECT_NE(splash->getTexture(), nullptr) << "splash.jpg is found through the search paths";
    auto* label = dynamic_cast<eng::Label*>(loading->getChildren().at(1));
    ASSERT_NE(label, nullptr);
    // With the margin of 88 the label sits at x = -78, left of the design area's edge.
    EXPECT_EQ(label->getPosition().x, 10 - app.horizontalMargin);
}

TEST_F(AppShellLaunchTest, KeepsAnExistingViewAndFitsToItsFrame) {
    eng::GLView* existing = eng::GLView::createWithFrameSize("Window", {1024, 768});
    // Set before the launch, which must adopt this view, with its name and frame, and still give
    // it the design size.
    eng::Director::getInstance()->setOpenGLView(existing);

    AppShell& app = launch();

    EXPECT_EQ(eng::Director::getInstance()->getOpenGLView(), existing);
    EXPECT_EQ(existing->getViewName(), "Window");
    EXPECT_EQ(existing->getDesignResolutionSize().width, 960);
    EXPECT_NEAR(app.fitScale, 0.88889f, 1e-5);
    EXPECT_EQ(app.horizontalMargin, 0);
    // 1024 x 768 is narrower than 3:2: the scale is (4/3) / 1.5 = 0.88889, and the margin equals
    // (768 - 1024 / 1.5) / 2 = 42.667.
    EXPECT_NEAR(app.verticalMargin, 42.667f, 1e-3);
    AppShell::Fitting f = AppShell::computeFitting(1024, 768, 1.0f);
    EXPECT_EQ(app.fitScale, f.fitScale);
    EXPECT_EQ(app.verticalMargin, f.verticalMargin);
}

TEST_F(AppShellLaunchTest, StoreFlavourDecidesTheCatalogueDownload) {
    struct Case {
        std::optional<std::string> flavour; // nullopt: the host returns null
        bool downloads;
    };
    // Only the three exact names stop the download. Case and spaces count, so "Amazon" and
    // "slideme " download, as do null and an empty answer.
    const Case cases[] = {
        {std::nullopt, true}, {"", true},         {"google", true}, {"apptutti", false},
        {"amazon", false},    {"slideme", false}, {"Amazon", true}, {"slideme ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flavour.value_or("(null)"));
        // Must come before launch(), which asks for the flavour. That launch also finishes the
        // previous case's application, so the counts below are for this case alone.
        jvmtest::setResult("getAppType", c.flavour);
        AppShell& app = launch();
        EXPECT_EQ(app.catalogueDownloadsStarted(), c.downloads ? 1 : 0);
        EXPECT_EQ(eng::network::HttpClient::getInstance()->pendingCount(), c.downloads ? 1u : 0u);
        ASSERT_NE(runningLoadingScene(), nullptr);
    }
}

TEST_F(AppShellLaunchTest, BackgroundPausesAndForegroundResumesEverySound) {
    launch();
    AppShell* app = AppShell::getInstance();
    ASSERT_NE(app, nullptr);
    // The lookup needs the launch first, since the sound folder is added to the search paths
    // there.
    const std::string file = eng::FileUtils::getInstance().fullPathForFilename("xylo1.ogg");
    ASSERT_FALSE(file.empty()) << "xylo1.ogg is found through the search paths the launch added";
    // One sound is started with each value of the second argument, so pausing and resuming is
    // checked for both.
    const int ids[] = {eng::AudioEngine::play2d(file, true), eng::AudioEngine::play2d(file, false)};
    for (int id : ids)
        ASSERT_EQ(eng::AudioEngine::getState(id), eng::AudioState::Playing);

    app->applicationDidEnterBackground();
    // Audio is rendered while in the background, so the check shows that the sounds stay paused as
    // the mixer runs on.
    eng::AudioEngine::renderHeadless(4800);
    for (int id : ids)
        EXPECT_EQ(eng::AudioEngine::getState(id), eng::AudioState::Paused);

    app->applicationWillEnterForeground();
    for (int id : ids)
        EXPECT_EQ(eng::AudioEngine::getState(id), eng::AudioState::Playing);
}

} // namespace
