#include "engine/platform/web/WebPlatform.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/web-thread/WebThreadAudioDevice.h"
#include "engine/audio/web/WebAudioDevice.h"
#include "engine/base/UsableCpus.h"
#include "engine/io/FileUtils.h"
#include "engine/midi/web/WebMidiInput.h"
#include "engine/platform/web/WebWindow.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <memory>

// A posted function (a finished download, a MIDI note, the gate's answer) ends a rest at once.
EM_JS(void, mt_page_wake, (), { Module.page.wake(); });
// Only the threaded program has it; the one-thread program posts from its main thread alone.
#pragma weak emscripten_async_run_in_main_runtime_thread_

namespace eng {

namespace {

constexpr double kLongestRestMs = 1000; // a change nobody announced still shows

struct Run {
    WebPlatform platform;
    std::unique_ptr<Program> program;
    double restFrom = -1; // the page's clock when a rest began, while resting
    double restInterval = 0;
};

Run* g_run = nullptr;

// Background jobs post from their own threads: the page is woken on its main thread.
void wakePage() {
    if (emscripten_is_main_runtime_thread())
        mt_page_wake();
    else
        emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, mt_page_wake);
}

} // namespace

std::unique_ptr<Window> WebPlatform::openWindow(const std::string&, const Letterbox& screen, std::string&) {
    return std::make_unique<WebWindow>(screen.screenWidth, screen.screenHeight);
}

void WebPlatform::startSound() {
    std::string error;
    // With threads the mixer has a thread of its own; otherwise the page mixes between frames.
    std::unique_ptr<audio::AudioDevice> device;
    if (threadsAvailable())
        device = std::make_unique<audio::WebThreadAudioDevice>();
    else
        device = std::make_unique<audio::WebAudioDevice>();
    if (!AudioEngine::useDevice(std::move(device), audio::WebAudioDevice::kPeriodFrames, &error))
        emscripten_log(EM_LOG_WARN, "music-toy: no sound (%s); playing silently", error.c_str());
}

std::unique_ptr<MidiInput> WebPlatform::openMidiInput() {
    return std::make_unique<midi::WebMidiInput>();
}

void (*WebPlatform::waker() const)() {
    return &wakePage;
}

namespace web {

bool start(int width, int height, const std::vector<std::string>& args, std::string& error) {
    if (g_run) {
        error = "the toy is already running";
        return false;
    }
    std::vector<const char*> argv{"music-toy"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    LaunchOptions options;
    if (LaunchOptions::parse(int(argv.size()), argv.data(), "/resources", options, error) !=
        LaunchOptions::Parse::Run)
        return false;
    options.frameSize = Size(float(width), float(height));
    // The page keeps this folder in IndexedDB (settings, downloaded icons).
    FileUtils::getInstance().setWritablePath("/persist/");
    auto run = std::make_unique<Run>();
    run->program = std::make_unique<Program>(options, std::nullopt, run->platform);
    if (run->program->start() != 0) {
        error = "the toy did not start";
        return false;
    }
    g_run = run.release();
    return true;
}

namespace {

// The time slept went to the timers; the next frame takes one frame's step.
void endRest(Run* run, double now) {
    if (run->restFrom < 0) return;
    run->program->rested(std::max(now - run->restFrom, 0.0) / 1000.0, run->restInterval);
    run->restFrom = -1;
}

} // namespace

bool inputArrived(double now) {
    Run* run = g_run;
    if (!run) return false;
    endRest(run, now);
    run->program->waitForInput(0); // takes what the page queued; never waits
    return run->program->handleInputBetweenFrames();
}

double frame(double now) {
    Run* run = g_run;
    if (!run) return -1;
    endRest(run, now);
    const Program::Next next = run->program->step();
    switch (next.kind) {
    case Program::Next::Kind::End:
        run->program->finish();
        delete run;
        g_run = nullptr;
        return -1;
    case Program::Next::Kind::Hidden:
        return -2;
    case Program::Next::Kind::Rest:
        run->restFrom = now;
        run->restInterval = next.interval;
        return std::min(next.restSeconds * 1000.0, kLongestRestMs);
    case Program::Next::Kind::Frame:
        break;
    }
    return 0;
}

} // namespace web

} // namespace eng
