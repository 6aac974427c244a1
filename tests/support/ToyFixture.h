#pragma once
// Runs the toy's screens on the real engine with the real content of the build: the resource
// root, search paths and engine services as at launch, the sheets and note images as the
// loading scene loads them, one application object with margins chosen per test, a temporary
// writable directory, and helpers that touch key nodes where they are drawn.
#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/BackgroundWork.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/EngineServices.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "host/NativeHelper.h"
#include "navigation/KeyboardFingers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace toytest {

constexpr float kFrame = 1.0f / 60.0f;
// 0.5 s transitions on the fixed clock.
constexpr int kTransitionFrames = 30;
// Where the incoming scene was half-way through the last transition checked.
inline eng::Vec2 midTransitionInScenePosition;

// The one application object of the test process; its constructor registers it.
inline AppShell& app() {
    static AppShell* shell = [] {
        auto* s = new AppShell();
        s->promotedApps = new AppItemList();
        return s;
    }();
    return *shell;
}

inline void setFitting(float horizontalMargin, float verticalMargin, float fitScale) {
    app().horizontalMargin = horizontalMargin;
    app().verticalMargin = verticalMargin;
    app().fitScale = fitScale;
}

// The eleven instrument screens by the names they report (app/Screens.h makes them by name).
inline const std::vector<std::string> kInstrumentScreens = {
    "Xylo", "Drums", "Piano", "Brass", "Perc", "Chimes", "Strings", "Bells", "Sax", "Harp", "Guitar"};

// Fitting values of common screen shapes (margins and scale, as the start-up computes them).
struct Fit {
    float hm, vm, scale;
};
inline constexpr Fit kFit3x2{0, 0, 1};              // 960 x 640
inline constexpr Fit kFitWide{88, 0, 0.84507f};     // 16:9 and wider
inline constexpr Fit kFit4x3{0, 42.667f, 0.88889f}; // 1024 x 768
inline constexpr Fit kFit5x4{0, 64, 0.83333f};      // 1280 x 1024
inline void setFitting(const Fit& f) {
    setFitting(f.hm, f.vm, f.scale);
}

// A pupil sits radius from its rest point, on the line towards the finger (layer space).
inline void expectPupilLooksAt(const eng::Node* eye, eng::Vec2 rest, eng::Vec2 finger, float radius) {
    eng::Vec2 o = eye->getPosition() - rest;
    eng::Vec2 towards = finger - rest;
    EXPECT_NEAR(std::hypot(o.x, o.y), radius, 1e-3);
    EXPECT_NEAR((o.x * towards.y - o.y * towards.x) / std::hypot(towards.x, towards.y), 0, 1e-3)
        << "on the line to the finger";
    EXPECT_GT(o.x * towards.x + o.y * towards.y, 0) << "on the finger's side";
}
inline void expectPupilsLookAt(const eng::Node* left, eng::Vec2 leftRest, const eng::Node* right,
                               eng::Vec2 rightRest, eng::Vec2 finger, float radius) {
    expectPupilLooksAt(left, leftRest, finger, radius);
    expectPupilLooksAt(right, rightRest, finger, radius);
}

inline void frames(int n) {
    for (int i = 0; i < n; ++i)
        eng::Director::getInstance()->mainLoop(kFrame);
}

inline void run(eng::Scene* scene) {
    ASSERT_NE(scene, nullptr);
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
}

inline eng::Scene* runningScene() {
    return eng::Director::getInstance()->getRunningScene();
}

// The screen layer of the running scene, when it is of type T (null during a transition).
template <class T> inline T* screen() {
    eng::Scene* scene = runningScene();
    if (!scene || dynamic_cast<eng::TransitionScene*>(scene)) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

template <class T> inline T* layerOf(eng::Scene* scene) {
    for (eng::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

// The switch asked for this frame runs as a transition of kind Tr and 0.5 s that brings in
// a screen of type To; returns that screen once the transition is over.
template <class Tr, class To> inline To* expectTransitionTo() {
    frames(1);
    auto* transition = dynamic_cast<Tr*>(runningScene());
    EXPECT_NE(transition, nullptr) << "expected the transition kind";
    if (!transition) return nullptr;
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.5f);
    EXPECT_NE(layerOf<To>(transition->getInScene()), nullptr);
    frames(kTransitionFrames / 2);
    midTransitionInScenePosition = transition->getInScene()->getPosition();
    frames(kTransitionFrames / 2 - 1);
    EXPECT_EQ(runningScene(), transition) << "still running before 0.5 s are over";
    frames(1);
    To* to = screen<To>();
    EXPECT_NE(to, nullptr) << "the new screen runs after 0.5 s";
    return to;
}
template <class To> inline To* expectSlideFromBottomTo() {
    To* to = expectTransitionTo<eng::TransitionSlideInB, To>();
    EXPECT_LT(midTransitionInScenePosition.y, 0) << "comes up from below";
    return to;
}
template <class To> inline To* expectSlideFromTopTo() {
    To* to = expectTransitionTo<eng::TransitionSlideInT, To>();
    EXPECT_GT(midTransitionInScenePosition.y, 0) << "comes down from above";
    return to;
}

// Where the centre of a node's content is drawn, in design space.
inline eng::Vec2 centreOf(const eng::Node* node) {
    eng::Size s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

// Where a finger on a key lands on its picture: the centre, unless the picture leaves it empty
// (a triangle, a pair of maracas), then where the computer keyboard's finger goes.
inline eng::Vec2 tapPointOf(eng::Node* node) {
    return KeyboardFingers::touchPoint(node, {});
}

inline void press(int finger, eng::Vec2 at) {
    eng::TouchInput::instance().touchesBegan({{finger, at}});
}
inline void slide(int finger, eng::Vec2 to) {
    eng::TouchInput::instance().touchesMoved({{finger, to}});
}
inline void lift(int finger, eng::Vec2 at) {
    eng::TouchInput::instance().touchesEnded({{finger, at}});
}
inline void tap(eng::Vec2 at, int finger = 1) {
    press(finger, at);
    lift(finger, at);
}
inline void tap(eng::Node* node) {
    tap(tapPointOf(node));
}

inline void keyReleased(eng::KeyCode code) {
    eng::EventKeyboard down(code, true);
    eng::EventDispatcher::instance().dispatchKeyboardEvent(down);
    eng::EventKeyboard up(code, false);
    eng::EventDispatcher::instance().dispatchKeyboardEvent(up);
}

class ToyTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();

        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(MT_BINARY_DIR "/resources");
        files.setSearchPaths({"res", "sounds_ogg"});
        files.setWritablePath(writable_.path());
        eng::UserDefault::destroyInstance(); // settings follow the writable directory
        // A fresh sound engine: nothing pulls the null device's mix here, so the voices an
        // earlier test started (a hit map's hundreds) would still hold every mixer slot.
        eng::AudioEngine::end();
        eng::installEngineServices();
        for (const std::string& sheet : LoadingScene::sheetNames())
            eng::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
        for (const std::string& image : LoadingScene::noteImageNames())
            eng::TextureCache::instance().addImage(image);

        setFitting(0, 0, 1);
        app().promotedApps->clear();
        NativeHelper::getInstance()->onParentalGate = nullptr;
    }

    void TearDown() override {
        waitForDownloads();
        eng::Director::getInstance()->reset();
        NativeHelper::getInstance()->onParentalGate = nullptr;
        app().promotedApps->clear();
        for (AppItem* item : ownedItems_)
            delete item;
        ownedItems_.clear();
        eng::UserDefault::destroyInstance();
        eng::FileUtils::getInstance().setWritablePath("");
        eng::AudioEngine::end();
        eng::installEngineServices();
        // Inside the JVM's process the library's statics outlive the leak check; empty them here.
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAll();
    }

    // A catalogue record the test owns (the program never frees them).
    AppItem* item(const std::string& appId, const std::string& category, const std::string& bundleId) {
        // A closed local port: the icon fetch fails at once, offline or not.
        AppItem* i = AppItem::createAppItem(appId, "http://127.0.0.1:1/" + appId + ".png", "store:" + appId,
                                            "App " + appId, category, bundleId);
        ownedItems_.push_back(i);
        return i;
    }

    // Lets icon fetches finish so that their completions (which hold the buttons) run.
    static void waitForDownloads() {
        auto* client = eng::network::HttpClient::getInstance();
        // Icons are decoded and saved in the background after their download.
        for (int i = 0; i < 2000 && client->pendingCount() + eng::BackgroundWork::pendingCount() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            frames(1);
        }
    }

    const std::string& writableDir() const { return writable_.path(); }

private:
    testsupport::TempDir writable_{"mt-toy"}; // one per test, removed after it
    std::vector<AppItem*> ownedItems_;
};

} // namespace toytest
