#include "engine/platform/web/WebProgram.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/web/WebAudioDevice.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/midi/MidiNotes.h"
#include "engine/midi/web/WebMidiInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/EngineServices.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/web/WebWindow.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

// A posted function (a finished download, a MIDI note) ends a rest at once.
EM_JS(void, mt_page_wake, (), { Module.page.wake(); });

namespace eng {

namespace {

constexpr double kLongestFrame = 0.25; // a page hidden for a while does not jump the toy ahead
constexpr double kLongestRest = 1000;  // ms: a change nobody announced still shows

struct Program {
    std::unique_ptr<Application> app;
    std::unique_ptr<WebWindow> window;
    SoftwareRenderer renderer;
    std::unique_ptr<MidiInput> midi;
    FrameInput input;
    GLView* view = nullptr;
    double last = -1;       // the page's clock at the last frame
    double restFrom = -1;   // when the rest began, while resting
    bool inBackground = false;
    bool midiWanted = true;
};

Program* g_program = nullptr;

} // namespace

bool WebProgram::start(int width, int height, const std::vector<std::string>& args, std::string& error) {
    std::vector<const char*> argv{"music-toy"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    LaunchOptions options;
    if (LaunchOptions::parse(int(argv.size()), argv.data(), "/resources", options, error) !=
        LaunchOptions::Parse::Run)
        return false;
    options.frameSize = Size(float(width), float(height));
    LaunchOptions::current() = options;
    const Letterbox screen = Letterbox::atLaunch(width, height);
    GLView::setDefaultFrameSize(screen.viewSize());
    FileUtils::getInstance().setResourceRoot(options.resourceDir);
    // The page keeps this folder in IndexedDB (settings, downloaded icons).
    FileUtils::getInstance().setWritablePath("/persist/");
    installEngineServices();

    auto* p = new Program();
    p->app.reset(createApplication());
    if (!p->app) {
        error = "the application could not be created";
        delete p;
        return false;
    }
    p->app->initGLContextAttrs();
    if (!p->app->applicationDidFinishLaunching()) {
        error = "the application did not launch";
        return false;
    }
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::create("Music"));
    p->view = director->getOpenGLView();
    p->renderer.resize(int(std::lround(p->view->getFrameSize().width)),
                       int(std::lround(p->view->getFrameSize().height)));
    p->renderer.followView(p->view);
    p->window = std::make_unique<WebWindow>(width, height);
    std::string message;
    if (!AudioEngine::useDevice(std::make_unique<audio::WebAudioDevice>(), audio::WebAudioDevice::kPeriodFrames,
                                &message))
        emscripten_log(EM_LOG_WARN, "music-toy: no sound (%s)", message.c_str());
    MainThreadQueue::instance().setWaker(&mt_page_wake);
    director->setRenderer(&p->renderer);
    // The first picture goes up before the first update: a loading scene works in that update.
    director->drawScene(p->renderer);
    p->renderer.finish();
    p->window->present(p->renderer);
    p->renderer.clearDamage();
    g_program = p;
    return true;
}

bool WebProgram::running() {
    return g_program != nullptr;
}

double WebProgram::frame(double now) {
    Program* p = g_program;
    if (!p) return -1;
    Director* director = Director::getInstance();
    FrameInput& input = p->input;
    p->window->poll(*p->view, input);
    if (input.resized && input.width > 0 && input.height > 0)
        p->view->setFrameSize(Size(float(input.width), float(input.height)));
    if (input.toBackground && !p->inBackground) {
        p->inBackground = true;
        input.touches.clear();
        TouchInput::instance().cancelAll();
        p->app->applicationDidEnterBackground();
    }
    if (input.toForeground && p->inBackground) {
        p->inBackground = false;
        p->app->applicationWillEnterForeground();
        p->last = now;
    }
    input.resized = input.toBackground = input.toForeground = false;
    if (p->inBackground) {
        input.clear();
        return kLongestRest; // nobody sees it: the toy stands still
    }
    const double interval = std::max(double(director->getAnimationInterval()), 0.001);
    if (p->restFrom >= 0) {
        // The time slept went to the timers; this frame takes one frame's step.
        director->passTimeWithoutFrames(std::max(now - p->restFrom, 0.0) / 1000.0);
        p->restFrom = -1;
        p->last = now - interval * 1000.0;
    }
    const double dt = p->last < 0 ? interval : std::clamp((now - p->last) / 1000.0, 0.0, kLongestFrame);
    p->last = now;

    input.deliver(TouchInput::instance(), EventDispatcher::instance());
    director->mainLoop(float(dt));
    p->renderer.finish();
    if (p->midiWanted && MidiNotes::hasReceiver()) {
        p->midiWanted = false;
        p->midi = std::make_unique<midi::WebMidiInput>();
        std::string message;
        if (!p->midi->start(&message)) p->midi.reset();
    }
    bool presented = false;
    if (p->renderer.hasDamage() || input.exposed) {
        p->window->present(p->renderer);
        p->renderer.clearDamage();
        input.exposed = false;
        presented = true;
    }
    if (director->isEnding()) return -1;
    const double idle = !presented && input.empty() && !p->window->mayHaveInput()
                            ? director->secondsUntilNextFrameNeeded()
                            : 0.0;
    if (idle > interval) {
        p->restFrom = now;
        return std::min((idle - interval) * 1000.0, kLongestRest);
    }
    return 0;
}

} // namespace eng
