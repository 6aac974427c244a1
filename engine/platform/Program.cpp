#include "engine/platform/Program.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/platform/EngineServices.h"
#include "engine/render/GLView.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/screen/Screenshot.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace eng {

int failRun(int code, const std::string& message) {
    std::fprintf(stderr, "music-toy: %s\n", message.c_str());
    return code;
}

Program::Program(const LaunchOptions& options, std::optional<ScriptPlayer> player, Platform& platform)
    : options_(options), player_(std::move(player)), platform_(platform),
      renderer_(std::make_unique<SoftwareRenderer>()) {}

Program::~Program() {
    finish();
}

int Program::start() {
    LaunchOptions::current() = options_;
    // The toy is handed the view, not the whole screen: never wider than the layouts allow.
    screen_ = Letterbox::atLaunch(int(options_.frameSize.width), int(options_.frameSize.height));
    GLView::setDefaultFrameSize(screen_.viewSize());
    FileUtils::getInstance().setResourceRoot(options_.resourceDir);
    installEngineServices();
    if (platform_.repeatable()) seedRandom(1);

    app_.reset(createApplication());
    director_ = Director::getInstance();
    if (!app_) {
        torn_ = true; // nothing to tear down yet
        return failRun(1, "the application could not be created");
    }
    app_->initGLContextAttrs();
    if (!app_->applicationDidFinishLaunching()) {
        tearDown();
        return failRun(1, "the application did not launch");
    }
    if (!director_->getOpenGLView()) director_->setOpenGLView(GLView::create("Music"));
    view_ = director_->getOpenGLView();
    std::string message;
    // Script commands may name hooks that the launch registered.
    if (player_ && !player_->script().checkCommands(options_.scriptPath, message)) {
        tearDown();
        return failRun(2, message);
    }

    renderer_->resize(int(std::lround(view_->getFrameSize().width)),
                      int(std::lround(view_->getFrameSize().height)));
    renderer_->followView(view_);
    window_ = platform_.openWindow(view_->getViewName(), screen_, message);
    if (!window_) {
        tearDown();
        return failRun(1, "cannot open the window: " + message);
    }
    platform_.startSound();
    MainThreadQueue::instance().setWaker(platform_.waker());
    if (!options_.audioOutPath.empty()) {
        if (!AudioEngine::startRecording(options_.audioOutPath, &message)) {
            tearDown();
            return failRun(1, "cannot record the sound to " + options_.audioOutPath + ": " + message);
        }
        recording_ = true;
    }
    // Windows draw with the GPU when they have one; screenshots always come from the software
    // renderer, which then draws the shot's frame once more.
    Renderer* gpu = window_->windowRenderer(*view_);
    drawing_ = gpu ? gpu : renderer_.get();
    director_->setRenderer(drawing_);
    // A window's frame is drawn after the toy's update and scene walk, by the step, which looks
    // for input between the pieces it draws and presents: a touch that comes while the frame is
    // rasterised or sent is handed over then (the toy's own frame is over), not after the frame
    // and its present.
    if (platform_.takesInputWhileDrawing() && drawing_ == renderer_.get()) {
        renderer_->setFinishAtEndFrame(false);
        renderer_->setBetweenPieces([this] { lookForInput(); });
        window_->setBetweenPieces([this] { lookForInput(); });
    }

    // The first scene's first picture reaches the screen, and the shots of time 0, before its
    // first update runs: a loading scene does all its work, and hands over, in that update.
    // The events of time 0 stay collected for the first frame.
    if (player_) player_->collect(0, view_, input_, due_, &screen_);
    director_->drawScene(*drawing_);
    renderer_->finish();
    if (!due_.shots.empty() && drawing_ != renderer_.get()) director_->drawScene(*renderer_);
    takeShots(window_->letterbox());
    window_->present(*renderer_);
    renderer_->clearDamage();
    platform_.clock().restart(0);
    return 0; // a shot that failed ends the run with 1 later, but the run goes on
}

// At most every quarter of a millisecond (a look that finds nothing costs a system call), and
// only while the step draws or presents its frame.
void Program::lookForInput() {
    if (!looking_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < std::chrono::microseconds(250)) return;
    lastLook_ = now;
    if (!window_->mayHaveInput() && MainThreadQueue::instance().pendingCount() == 0) return;
    window_->poll(*view_, input_);
    input_.deliver(TouchInput::instance(), EventDispatcher::instance());
    MainThreadQueue::instance().runPending();
}

bool Program::waitForInput(int milliseconds) {
    return window_->wait(*view_, input_, milliseconds);
}

bool Program::handleInputBetweenFrames() {
    if (input_.quit || input_.resized || input_.toBackground || input_.toForeground) return false;
    input_.deliver(TouchInput::instance(), EventDispatcher::instance());
    // A MIDI note or a finished download need not wait for the next frame either.
    MainThreadQueue::instance().runPending();
    return !director_->isEnding();
}

void Program::rested(double seconds, double interval) {
    director_->passTimeWithoutFrames(seconds);
    platform_.clock().restart(interval);
}

void Program::takeShots(const Letterbox& shown) {
    for (const ScriptEvent* shot : due_.shots) {
        std::filesystem::path path = std::filesystem::path(options_.screenshotDir) / (shot->name + ".png");
        std::string message;
        if (!saveScreenPNG(*renderer_, shown, path.string(), &message)) {
            failRun(1, options_.scriptPath + ":" + std::to_string(shot->line) + ": " + message);
            exitCode_ = 1;
        }
    }
    due_.shots.clear();
}

int Program::finish() {
    if (finished_) return exitCode_;
    finished_ = true;
    renderer_->setBetweenPieces(nullptr);
    if (window_) window_->setBetweenPieces(nullptr);
    if (midi_) midi_->stop();
    if (!torn_) tearDown();
    midi_.reset();
    // The waker goes before the window it wakes.
    MainThreadQueue::instance().setWaker(nullptr);
    window_.reset();
    return exitCode_;
}

// Leaves the engine as the tests expect to find it: no scene, no view, no renderer. Runs on the
// step's thread whatever ended the run, so nothing here races the process's exit.
void Program::tearDown() {
    torn_ = true;
    network::HttpClient::destroyInstance(); // its worker joined here, not by exit()
    director_->setRenderer(nullptr);
    director_->reset();
    director_->setOpenGLView(nullptr);
    if (recording_) AudioEngine::stopRecording();
    AudioEngine::end();
    app_.reset();
    AutoreleasePool::instance().drain();
    UserDefault::destroyInstance(); // settings written before the process goes
}

} // namespace eng
