// What the page calls: the launch, one frame, and the events it hands over between frames.
#include "engine/audio/AudioEngine.h"
#include "engine/audio/web-thread/WebThreadAudioDevice.h"
#include "engine/audio/web/WebAudioDevice.h"
#include "engine/base/UsableCpus.h"
#include "engine/io/ComingFiles.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/ProgramMain.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/platform/web/WebWindow.h"

#include <emscripten.h>

#include <sstream>
#include <string>
#include <vector>

using eng::WebWindow;

namespace {

std::vector<std::string> linesOf(const char* text) {
    std::vector<std::string> words;
    std::istringstream lines(text ? text : "");
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) words.push_back(line);
    return words;
}

} // namespace

extern "C" {

// args: the program's flags, one per line. 0 on success; otherwise the reason is logged.
EMSCRIPTEN_KEEPALIVE int mt_start(int width, int height, const char* args) {
    const std::vector<std::string> words = linesOf(args);
    std::string error;
    if (eng::web::start(width, height, words, error)) return 0;
    emscripten_log(EM_LOG_ERROR, "music-toy: %s", error.c_str());
    return 1;
}

// A whole headless run in one call, as the command line runs it (--headless --script ...): the
// page's tests compare its shots and mix with the native build's. Instead of mt_start, never
// beside it. The exit code. On one thread: the whole run is one task of the page's main thread,
// and a finished thread's worker would come back only after it.
EMSCRIPTEN_KEEPALIVE int mt_run(const char* args) {
    eng::keepToOneThread();
    std::vector<std::string> words = linesOf(args);
    std::vector<const char*> argv{"music-toy"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    eng::ProgramSetup setup;
    setup.defaultResourceDir = "/resources";
    return eng::runProgram(int(argv.size()), argv.data(), setup);
}

EMSCRIPTEN_KEEPALIVE double mt_frame(double nowMs) {
    return eng::web::frame(nowMs);
}

EMSCRIPTEN_KEEPALIVE void mt_pointer(int kind, int mouse, double id, float x, float y) {
    if (WebWindow* w = WebWindow::current()) w->pointer(WebWindow::Pointer(kind), mouse != 0, id, x, y);
}

EMSCRIPTEN_KEEPALIVE void mt_key(int pressed, int scancode) {
    if (WebWindow* w = WebWindow::current()) w->key(pressed != 0, scancode);
}

EMSCRIPTEN_KEEPALIVE void mt_resize(int width, int height) {
    if (WebWindow* w = WebWindow::current()) w->resize(width, height);
}

EMSCRIPTEN_KEEPALIVE void mt_visibility(int hidden) {
    if (WebWindow* w = WebWindow::current()) w->visibility(hidden != 0);
}

// After the page's input events: they reach the toy at once.
EMSCRIPTEN_KEEPALIVE int mt_input(double nowMs) {
    return eng::web::inputArrived(nowMs) ? 1 : 0;
}

// Before mt_start: the full paths of the files that the page's later packs bring, one a line.
EMSCRIPTEN_KEEPALIVE void mt_files_coming(const char* paths) {
    eng::ComingFiles::announce(linesOf(paths));
}

// After the page wrote a pack's files: the toy loads what it waited for.
EMSCRIPTEN_KEEPALIVE void mt_files_arrived() {
    eng::ComingFiles::arrived();
}

// The worklet wants frames: interleaved stereo into out. False when no sound is open.
EMSCRIPTEN_KEEPALIVE int mt_audio_render(float* out, int frames) {
    return eng::audio::WebAudioDevice::renderInto(out, frames) ? 1 : 0;
}

// The page measures touch to sound: the times the worklet sent out a new sound's first sample
// (the threaded program's). Their count, at most max, the latest last.
EMSCRIPTEN_KEEPALIVE int mt_audio_onsets(double* out, int max) {
    return eng::audio::WebThreadAudioDevice::soundOnsets(out, max);
}

} // extern "C"
