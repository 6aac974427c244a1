#include "engine/backends/ProgramLoop.h"

#include "engine/backends/LetterboxBars.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/midi/MidiNotes.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/EngineServices.h"

#include "engine/base/Ref.h"
#include "engine/platform/Application.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/ProgramQuit.h"
#include "engine/platform/Script.h"
#include "engine/platform/ScriptHooks.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"

#if __has_include("engine/audio/AudioEngine.h")
#include "engine/audio/AudioEngine.h"
#define MT_HAVE_AUDIO 1
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace eng {

namespace {

constexpr double kHeadlessStep = 1.0 / 60.0;
constexpr int kAudioFramesPerHeadlessFrame = 800; // 48 kHz / 60
constexpr float kLongestFrame = 0.25f;            // a stalled window does not jump the toy ahead
constexpr double kLongestRest = 1.0;              // seconds a still window sleeps at most

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "music-toy: %s\n", message.c_str());
    return code;
}

// Leaves the engine as the tests expect to find it: no scene, no view, no renderer. Runs on the
// loop's thread whatever ended the run, so nothing here races the process's exit.
void tearDown(std::unique_ptr<Application>& app, bool recording) {
    network::HttpClient::destroyInstance(); // its worker joined here, not by exit()
    Director* director = Director::getInstance();
    director->setRenderer(nullptr);
    director->reset();
    director->setOpenGLView(nullptr);
#ifdef MT_HAVE_AUDIO
    if (recording) AudioEngine::stopRecording();
    AudioEngine::end();
#else
    (void)recording;
#endif
    app.reset();
    AutoreleasePool::instance().drain();
    UserDefault::destroyInstance(); // settings written before the process goes
}

// Rounded up: a wait ends up to a millisecond late, rather than spinning through the last one.
// 0 once the time has come.
template <class Clock> int millisecondsUntil(typename Clock::time_point t) {
    const auto left = t - Clock::now();
    return left <= Clock::duration::zero() ? 0
                                           : int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Between frames the loop waits on the window's events, not in a sleep: touches and keys reach
// the toy as they come (a key sounds in the next audio period, not after the next frame), still
// on this thread and never inside a frame. Window changes end the wait; the frame handles them.
template <class Clock>
void waitForNextFrame(DesktopWindow& window, const GLView& view, FrameInput& input,
                      typename Clock::time_point deadline) {
    for (;;) {
        const int ms = millisecondsUntil<Clock>(deadline);
        if (ms <= 0) return;
        if (!window.wait(view, input, ms)) continue;
        if (input.quit || input.resized || input.toBackground || input.toForeground) return;
        input.deliver(TouchInput::instance(), EventDispatcher::instance());
        // A MIDI note or a finished download need not wait for the next frame either.
        MainThreadQueue::instance().runPending();
        if (Director::getInstance()->isEnding()) return;
    }
}

// Nothing moves and nothing is due: rather than run frames that would change nothing, the loop
// sleeps on the window's events until the first timer is due (a second at most, so a change
// nobody announced still shows). Whatever arrives ends the rest: input, a queued function (the
// queue wakes the window), a window change. Returns how long it slept.
template <class Clock>
double restUntilSomethingHappens(DesktopWindow& window, const GLView& view, FrameInput& input,
                                 double seconds) {
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration_cast<typename Clock::duration>(
                                   std::chrono::duration<double>(std::min(seconds, kLongestRest)));
    for (int ms; (ms = millisecondsUntil<Clock>(until)) > 0;)
        if (window.wait(view, input, ms)) break;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int runProgram(int argc, const char* const* argv, const ProgramSetup& setup) {
    LaunchOptions options;
    std::string message;
    switch (LaunchOptions::parse(argc, argv, setup.defaultResourceDir, options, message)) {
    case LaunchOptions::Parse::Help:
        std::fputs(LaunchOptions::usage(), stdout);
        return 0;
    case LaunchOptions::Parse::Error:
        return fail(2, message + " (see --help)");
    case LaunchOptions::Parse::Run:
        break;
    }
    if (!options.headless && !setup.openWindow) return fail(2, "this build has no window; use --headless");
    // A wrong --resources would otherwise run silently without pictures or sound.
    if (options.resourceDir != setup.defaultResourceDir &&
        !LaunchOptions::isResourceRoot(options.resourceDir, message))
        return fail(2, message);

    std::optional<ScriptPlayer> player;
    if (!options.scriptPath.empty()) {
        std::optional<Script> script = Script::load(options.scriptPath, message);
        if (!script) return fail(2, message);
        player.emplace(std::move(*script));
    }
    if (!options.screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.screenshotDir, ec);
        if (ec)
            return fail(2, "cannot create the screenshot directory " + options.screenshotDir + ": " +
                               ec.message());
    }

    LaunchOptions::current() = options;
    // The toy is handed the view, not the whole screen: never wider than the layouts allow.
    const Letterbox screen = Letterbox::atLaunch(int(options.frameSize.width), int(options.frameSize.height));
    GLView::setDefaultFrameSize(screen.viewSize());
    FileUtils::getInstance().setResourceRoot(options.resourceDir);
    installEngineServices();
    // Headless runs repeat exactly: the same script gives the same pictures (note particles too).
    if (options.headless) seedRandom(1);

    std::unique_ptr<Application> app(createApplication());
    if (!app) return fail(1, "the application could not be created");
    Director* director = Director::getInstance();
    bool recording = false;
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) {
        tearDown(app, recording);
        return fail(1, "the application did not launch");
    }
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::create("Music"));
    GLView* view = director->getOpenGLView();
    // Script commands may name hooks that the launch registered.
    if (player && !player->script().checkCommands(options.scriptPath, message)) {
        tearDown(app, recording);
        return fail(2, message);
    }

    SoftwareRenderer renderer;
    renderer.resize(int(std::lround(view->getFrameSize().width)),
                    int(std::lround(view->getFrameSize().height)));
    renderer.followView(view);

    std::unique_ptr<DesktopWindow> window;
    if (!options.headless) {
        window = setup.openWindow(view->getViewName(), screen.screenWidth, screen.screenHeight, message);
        if (!window) {
            tearDown(app, recording);
            return fail(1, "cannot open the window: " + message);
        }
        if (setup.openAudioDevice) setup.openAudioDevice();
        MainThreadQueue::instance().setWaker(setup.wakeWindow);
    }
    // Declared after the window, so the waker is gone before the window is, however the run ends.
    struct WakerRemoval {
        ~WakerRemoval() { MainThreadQueue::instance().setWaker(nullptr); }
    } wakerRemoval;
    if (!options.audioOutPath.empty()) {
#ifdef MT_HAVE_AUDIO
        if (!AudioEngine::startRecording(options.audioOutPath, &message)) {
            tearDown(app, recording);
            return fail(1, "cannot record the sound to " + options.audioOutPath + ": " + message);
        }
        recording = true;
#else
        tearDown(app, recording);
        return fail(1, "this build has no sound, so --audio-out cannot be written");
#endif
    }
    // Windows draw with the GPU when they have one; screenshots always come from the software
    // renderer, which then draws the shot's frame once more.
    Renderer* drawing = window && window->windowRenderer(*view) ? window->windowRenderer(*view) : &renderer;
    director->setRenderer(drawing);
    // MIDI inputs open once a screen takes notes (after the loading, not during it). Notes come
    // in real time, so a headless run that takes them keeps to the wall clock (see below).
    std::unique_ptr<MidiInput> midi;
    bool midiWanted = (!options.headless || options.midi) && setup.openMidiInput;
    const bool paced = window || options.midi;

    int exitCode = 0;
    FrameInput input;
    using Clock = std::chrono::steady_clock;
    // A window's frame is drawn after the toy's update and scene walk, by the loop, which looks
    // for input between the pieces it draws: a touch that comes while the frame is rasterised is
    // handed over then (the toy's own frame is over), not after the frame and its present.
    Clock::time_point lastLook{};
    bool looking = false; // only while the loop itself draws the frame, never inside a present
    auto drawLookingForInput = [&] {
        looking = true;
        renderer.finish();
        looking = false;
    };
    if (window && drawing == &renderer) {
        renderer.setFinishAtEndFrame(false);
        renderer.setBetweenPieces([&] {
            if (!looking) return;
            const Clock::time_point now = Clock::now();
            if (now - lastLook < std::chrono::microseconds(500)) return;
            lastLook = now;
            if (!window->mayHaveInput() && MainThreadQueue::instance().pendingCount() == 0) return;
            window->poll(*view, input);
            input.deliver(TouchInput::instance(), EventDispatcher::instance());
            MainThreadQueue::instance().runPending();
        });
    }
    ScriptPlayer::Due due;
    int64_t frame = 0;
    int framesAfterScript = 0;
    bool inBackground = false;
    double scriptClock = 0;
    double audioDue = 0; // headless MIDI runs: output frames owed to the wall clock
    double wallStep = 0; // headless MIDI runs: this frame's wall-clock time
    auto takeShots = [&](const Letterbox& shown) {
        for (const ScriptEvent* shot : due.shots) {
            std::filesystem::path path = std::filesystem::path(options.screenshotDir) / (shot->name + ".png");
            if (!saveScreenPNG(renderer, shown, path.string(), &message)) {
                fail(1, options.scriptPath + ":" + std::to_string(shot->line) + ": " + message);
                exitCode = 1;
            }
        }
        due.shots.clear();
    };

    // The first scene's first picture reaches the screen, and the shots of time 0, before its
    // first update runs: a loading scene does all its work, and hands over, in that update.
    // The events of time 0 stay collected for the first frame.
    if (player) player->collect(0, view, input, due, &screen);
    director->drawScene(*drawing);
    renderer.finish();
    if (!due.shots.empty() && drawing != &renderer) director->drawScene(renderer);
    takeShots(window ? window->letterbox() : screen);
    if (window) {
        window->present(renderer);
        renderer.clearDamage();
    }
    Clock::time_point last = Clock::now(), deadline = last;

    // ProgramQuit: the host was told to end the process (a signal, its own exit).
    while (!director->isEnding() && !ProgramQuit::requested()) {
        float dt = float(kHeadlessStep);
        if (window) {
            window->poll(*view, input);
            if (input.quit) {
                if (input.windowLost) exitCode = fail(1, "the display went away; ending");
                break;
            }
            if (input.resized && input.width > 0 && input.height > 0)
                view->setFrameSize(Size(float(input.width), float(input.height)));
            if (input.toBackground && !inBackground) {
                inBackground = true;
                input.touches.clear();
                TouchInput::instance().cancelAll();
                app->applicationDidEnterBackground();
            }
            if (input.toForeground && inBackground) {
                inBackground = false;
                app->applicationWillEnterForeground();
                last = deadline = Clock::now();
            }
            input.quit = input.resized = input.toBackground = input.toForeground = false;
            if (inBackground) {
                input.clear();
                window->wait(*view, input, 100); // the toy stands still while nobody can see it
                continue;
            }
            Clock::time_point now = Clock::now();
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, kLongestFrame);
            last = now;
            scriptClock += dt;
        } else if (options.midi) {
            // MIDI notes come in real time: the script and the recorded mix follow the wall clock,
            // even where frames take longer than 1/60 s (or than the toy's longest step, so a
            // slow machine's mix does not fall behind the notes); the toy's step is capped as ever.
            Clock::time_point now = Clock::now();
            wallStep = frame == 0 ? dt : std::max(std::chrono::duration<double>(now - last).count(), 0.0);
            dt = std::min(float(wallStep), kLongestFrame);
            last = now;
            scriptClock += wallStep;
        } else {
            scriptClock = double(frame) * kHeadlessStep;
        }

        const Letterbox shown = window ? window->letterbox() : screen;
        if (player) player->collect(scriptClock, view, input, due, &shown);
        input.deliver(TouchInput::instance(), EventDispatcher::instance());
        for (const ScriptEvent* c : due.commands)
            ScriptHooks::run(c->name, c->args);

        director->mainLoop(dt);
        drawLookingForInput();
        if (midiWanted && MidiNotes::hasReceiver()) {
            midiWanted = false;
            midi = setup.openMidiInput();
            if (!midi->start(&message)) {
                std::fprintf(stderr, "music-toy: no MIDI input (%s)\n", message.c_str());
                midi.reset();
            }
        }

        if (!due.shots.empty() && drawing != &renderer) director->drawScene(renderer);
        takeShots(shown);
        bool presented = false;
        if (window) {
            // A frame that changed nothing is not shown again: the window keeps the last one.
            if (drawing->hasDamage() || input.exposed) {
                window->present(renderer);
                renderer.clearDamage();
                input.exposed = false;
                presented = true;
            }
        }
        if (paced) {
            // Paced at the director's interval; a late frame starts the next one at once.
            const double seconds = std::max(director->getAnimationInterval(), 0.001f);
            auto interval =
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            deadline += interval;
            Clock::time_point now = Clock::now();
            if (deadline < now - interval) deadline = now;
            // A script's events come on frames, so a scripted window never rests.
            const double idle = window && !player && !presented && input.empty()
                                    ? director->secondsUntilNextFrameNeeded()
                                    : 0.0;
            if (idle > seconds) {
                director->passTimeWithoutFrames(
                    restUntilSomethingHappens<Clock>(*window, *view, input, idle - seconds));
                // The time slept went to the timers; the next frame starts now, with a frame's step.
                deadline = Clock::now();
                last = deadline - interval;
            } else if (window) {
                waitForNextFrame<Clock>(*window, *view, input, deadline);
            } else {
                std::this_thread::sleep_until(deadline);
            }
        }
        if (!window) {
#ifdef MT_HAVE_AUDIO
            int audioFrames = kAudioFramesPerHeadlessFrame;
            if (options.midi) {
                audioDue += wallStep * kAudioFramesPerHeadlessFrame / kHeadlessStep;
                audioFrames = int(audioDue);
                audioDue -= audioFrames;
            }
            AudioEngine::renderHeadless(audioFrames);
#else
            (void)kAudioFramesPerHeadlessFrame; // AUDIO HOOK: pull 800 frames of the mix here once the player
                                                // exists
#endif
        }
        due.commands.clear();
        ++frame;
        if (due.end) break;
        // Without "end" the run stops one frame after the frame of the last event.
        if (player && player->exhausted() && ++framesAfterScript > 1) break;
        if (options.frames > 0 && frame >= options.frames) break;
    }

    renderer.setBetweenPieces(nullptr);
    if (midi) midi->stop();
    tearDown(app, recording);
    return exitCode;
}

} // namespace eng
