#include "app/AppShell.h"

#include "app/LoadingScene.h"
#include "app/Screens.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/scene/Director.h"
#include "extras/PromotionSettings.h"
#include "host/NativeHelper.h"
#include "host/ScriptedGate.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 640;
constexpr float kDesignRatio = 1.5f;
constexpr float kWidestRatio = 1.775f;
constexpr float kWidestWidth = 1136;  // 640 * 1.775
constexpr float kTallestHeight = 768; // 640 * 1.2
constexpr const char* kSoundExtension = "ogg";
constexpr int kMaxSimultaneousSounds = 32;
} // namespace

AppShell::AppShell() {
    installAppScreens();
}

// Never reached while the process lives; the list and its records outlive every screen.
AppShell::~AppShell() = default;

// The cast is unchecked, so the running application must be an AppShell. Null passes through it,
// and screen code tests for that.
AppShell* AppShell::getInstance() {
    return static_cast<AppShell*>(eng::Application::getInstance());
}

void AppShell::initGLContextAttrs() {
    eng::GLView::setContextAttributes({8, 8, 8, 8, 24, 8});
}

AppShell::Fitting AppShell::computeFitting(float frameWidth, float frameHeight, float scaleFactor) {
    float w = std::ceil(scaleFactor * frameWidth);
    float h = std::ceil(scaleFactor * frameHeight);
    Fitting f;
    float r = w / h;
    if (r > kDesignRatio) {
        // Wider frames count as 1.775: 2400 x 1080 (2.22) gets scale 1.5 / 1.775 = 0.845 and
        // margin 0.155 * 1136 / 2 = 88, the same as 1136 x 640.
        float c = std::min(r, kWidestRatio);
        f.fitScale = kDesignRatio / c;
        f.horizontalMargin = (1 - f.fitScale) * kWidestWidth * 0.5f;
    } else if (r < kDesignRatio) {
        // A 4:3 frame gives 1.333 / 1.5 = 0.889 and a vertical margin of 0.111 * 768 / 2, about
        // 42.7.
        f.fitScale = r / kDesignRatio;
        f.verticalMargin = (1 - f.fitScale) * kTallestHeight * 0.5f;
    } else {
        f.fitScale = 1; // exactly 3:2, or no valid ratio (NaN)
    }
    return f;
}

// The match is exact and case-sensitive; any other flavour starts the download at launch.
bool AppShell::isStoreWithoutCatalogue(const std::string& flavour) {
    return flavour == "apptutti" || flavour == "amazon" || flavour == "slideme";
}

bool AppShell::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(eng::GLView::create("Music"));
    director->setAnimationInterval(1.0f / 60.0f);

    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.addSearchPath("res");
    files.addSearchPath(std::string("sounds_") + kSoundExtension);

    eng::AudioEngine::setMaxAudioInstance(kMaxSimultaneousSounds);
    NativeHelper::hideBanner();

    eng::GLView* view = director->getOpenGLView();
    eng::Size frame = view->getFrameSize();
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);
    Fitting f = computeFitting(frame.width, frame.height, NativeHelper::getDeviceScaleFactor());
    horizontalMargin = f.horizontalMargin;
    verticalMargin = f.verticalMargin;
    fitScale = f.fitScale;
    // Pictures made for the screen's density, chosen before the loading scene reads any; the
    // scenes still place everything in design units.
    const int64_t asked = eng::LaunchOptions::current().pictureDensity;
    const float deviceScale = NativeHelper::getDeviceScaleFactor();
    const float pixelsPerUnit = view->getScale() * fitScale * (deviceScale > 0 ? deviceScale : 1);
    files.setPictureDensity(asked > 0 ? int(asked) : eng::FileUtils::pictureDensityFor(pixelsPerUnit));

    promotedApps = new AppItemList();
    applyPromotionSettings();
    if (!isStoreWithoutCatalogue(NativeHelper::getAppType())) downloadOurApps();

    // Headless scripts answer the host's grown-ups gate with "gate pass|fail|none".
    ScriptedGate::install();
    // ... and wait for the promotion downloads with "settle".
    installPromotionScriptCommand();
    director->runWithScene(LoadingScene::createScene());
    return true;
}

void AppShell::applicationDidEnterBackground() {
    eng::AudioEngine::pauseAll();
}

void AppShell::applicationWillEnterForeground() {
    eng::AudioEngine::resumeAll();
}

eng::Application* createApplication() {
    return new AppShell();
}
