#pragma once
// The real toy on its real content for the benchmarks: resources from the build tree, the engine
// services, the four sheets and the note images loaded as the loading scene loads them, the
// application object fitted to a window (1136 x 640 unless asked), and an instrument screen (the
// xylophone unless asked) running on the director with a software renderer of the view's size
// (the launch's letterbox of that window).
#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/null/NullAudioDevice.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/EngineServices.h"
#include "engine/render/GLView.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/screen/Letterbox.h"
#include "helpers/ScreenRegistry.h"
#include "instruments/InstrumentScene.h"
#include "navigation/MTouch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchrig {

constexpr int kWidth = 1136, kHeight = 640;
constexpr float kFrame = 1.0f / 60.0f;

// The build's content as the program finds it (resource root, "res" then "sounds_ogg"), a
// scratch writable folder so settings never go into the user's own, and the engine services.
// Returns the scratch folder; throws where the content has not been built.
inline std::string useBuiltContent() {
    std::string resources = std::string(MT_BINARY_DIR) + "/resources";
    if (!std::filesystem::is_directory(resources + "/res"))
        throw std::runtime_error("no content at " + resources + ": build the project first");
    char pattern[] = "/tmp/mt-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a scratch folder");
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setWritablePath(std::string(pattern) + "/");
    files.setResourceRoot(resources);
    files.setSearchPaths({"res", "sounds_ogg"});
    eng::installEngineServices();
    return pattern;
}

// The fitting the launch computes for a window of this size.
inline void fitApp(AppShell& app, int width, int height) {
    AppShell::Fitting fit = AppShell::computeFitting(float(width), float(height), 1.0f);
    app.horizontalMargin = fit.horizontalMargin;
    app.verticalMargin = fit.verticalMargin;
    app.fitScale = fit.fitScale;
}

// While it lives, the director draws into `renderer` through the launch's view of a window of
// this size (960 x 640 design units, no border); it leaves the director empty again.
class DirectorDrawing {
public:
    DirectorDrawing(eng::SoftwareRenderer& renderer, int width = kWidth, int height = kHeight)
        : renderer_(renderer) {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        view_ = eng::GLView::createWithFrameSize("Music", eng::Size(float(width), float(height)));
        view_->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
        director->setOpenGLView(view_);
        renderer_.followView(view_);
        director->setRenderer(&renderer_);
    }
    ~DirectorDrawing() {
        eng::Director* director = eng::Director::getInstance();
        director->setRenderer(nullptr);
        renderer_.followView(nullptr);
        director->reset();
        director->setOpenGLView(nullptr);
    }
    DirectorDrawing(const DirectorDrawing&) = delete;
    DirectorDrawing& operator=(const DirectorDrawing&) = delete;

private:
    eng::SoftwareRenderer& renderer_;
    eng::GLView* view_ = nullptr; // the director's to keep
};

class ToyRig {
public:
    explicit ToyRig(const std::string& screen = "Xylo", int width = kWidth, int height = kHeight) {
        scratch_ = useBuiltContent();
        for (const std::string& sheet : LoadingScene::sheetNames())
            eng::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
        for (const std::string& image : LoadingScene::noteImageNames())
            eng::TextureCache::instance().addImage(image);
        show(screen, width, height);
    }

    ~ToyRig() {
        drawing_.reset(); // the scene goes before the sound player does
        eng::AudioEngine::end();
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    // Runs the instrument screen of that name ("Xylo", "Piano", ...) as a launch on a window of
    // this size would: the view is the window's letterbox, the fitting the view's.
    void show(const std::string& screen, int width, int height) {
        drawing_.reset();
        eng::Letterbox box = eng::Letterbox::atLaunch(width, height);
        fitApp(app_, box.width, box.height);
        renderer_.resize(box.width, box.height);
        drawing_.emplace(renderer_, box.width, box.height);
        eng::Director* director = eng::Director::getInstance();

        eng::Scene* scene = makeSceneNamed(screen);
        if (!scene) throw std::runtime_error("no screen named " + screen);
        instrument_ = nullptr;
        for (eng::Node* n : scene->getChildren())
            if (auto* x = dynamic_cast<InstrumentScene*>(n)) instrument_ = x;
        if (!instrument_) throw std::runtime_error(screen + " is not an instrument screen");
        director->runWithScene(scene);
        director->mainLoop(kFrame); // enters the scene

        // Key centres in design space, left to right.
        keys_.clear();
        for (eng::Sprite* key : *instrument_->getKeySprites())
            keys_.push_back(key->getParent()->convertToWorldSpace(key->getPosition()));
        std::sort(keys_.begin(), keys_.end(), [](eng::Vec2 a, eng::Vec2 b) { return a.x < b.x; });
        if (keys_.size() < 2) throw std::runtime_error(screen + " has fewer than two keys");
    }

    eng::SoftwareRenderer& renderer() { return renderer_; }
    InstrumentScene& instrument() { return *instrument_; }
    InstrumentScene& xylo() { return *instrument_; } // the default screen
    const std::vector<eng::Vec2>& bars() const { return keys_; }

    // A point on the row of keys: 0 is the leftmost key's centre, 1 the rightmost one's; y
    // follows the keys' centres between them.
    eng::Vec2 alongBars(float t) const {
        t = std::clamp(t, 0.0f, 1.0f) * float(keys_.size() - 1);
        size_t i = std::min(size_t(t), keys_.size() - 2);
        float f = t - float(i);
        return keys_[i] + (keys_[i + 1] - keys_[i]) * f;
    }

private:
    AppShell app_; // the application object the screens read their fitting from
    std::string scratch_;
    eng::SoftwareRenderer renderer_;
    std::optional<DirectorDrawing> drawing_;
    InstrumentScene* instrument_ = nullptr;
    std::vector<eng::Vec2> keys_;
};

// One rig for every run of a benchmark program, loaded on first use; left for the process's end.
inline ToyRig& sharedRig() {
    static ToyRig* rig = new ToyRig();
    return *rig;
}

// The latency benchmarks' simulated clock, in output frames: device periods of `period` frames
// and main-loop frames (1/60 s) run in the order they fall due, from the first frame the device
// ever mixed.
class SimulatedClock {
public:
    static constexpr int kFramesPerLoop = eng::AudioEngine::kOutputRate / 60; // 800

    explicit SimulatedClock(int period)
        : period_(period), now_(eng::AudioEngine::outputFramesMixed()), nextPeriod_(now_), nextLoop_(now_) {}

    int64_t now() const { return now_; }
    int64_t nextPeriod() const { return nextPeriod_; }
    int64_t nextLoop() const { return nextLoop_; }

    // Runs everything due up to and including frame t.
    void runTo(int64_t t) {
        for (int64_t due = std::min(nextPeriod_, nextLoop_); due <= t;
             due = std::min(nextPeriod_, nextLoop_)) {
            now_ = due;
            if (nextPeriod_ <= nextLoop_) {
                eng::AudioEngine::renderHeadless(period_);
                nextPeriod_ += period_;
            } else {
                eng::Director::getInstance()->mainLoop(kFrame);
                nextLoop_ += kFramesPerLoop;
            }
        }
        now_ = t;
    }

private:
    int period_;
    int64_t now_, nextPeriod_, nextLoop_;
};

// The sound a finger's key plays on the instrument, 0 while the finger holds no key.
inline int soundOfFinger(InstrumentScene& xylo, int touchId) {
    for (MTouch* t : *xylo.getActiveTouches())
        if (t->touchId == touchId) return t->soundId;
    return 0;
}

// The headless device the latency benchmarks clock by hand; false (the benchmark skipped) if none.
inline bool useNullAudio(benchmark::State& state, int period) {
    std::string error;
    if (eng::AudioEngine::useDevice(std::make_unique<eng::audio::NullAudioDevice>(), period, &error))
        return true;
    state.SkipWithError(("no headless audio device: " + error).c_str());
    return false;
}

} // namespace benchrig
