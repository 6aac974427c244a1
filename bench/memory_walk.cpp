// Memory after visiting every screen, as the headless program would: the loading scene's pass,
// then each screen in turn replacing the last (a few seconds of frames each, so transitions end
// and the old screen is gone), drawn at 1136 x 640 by the software renderer. Prints resident
// and peak memory (VmRSS, VmHWM) after loading and after each screen. No JVM: the library alone.
//   build/default/bench/bench_memory_walk [rounds]   (default 2 rounds over all screens)
#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "app/Screens.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/EngineServices.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "toy_rig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

double statusMiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::strtod(line.c_str() + std::strlen(key) + 1, nullptr) / 1024.0;
    return 0;
}

void report(const std::string& after) {
    std::printf("%-10s rss %6.1f MiB  peak %6.1f MiB\n", after.c_str(), statusMiB("VmRSS:"),
                statusMiB("VmHWM:"));
}

void run(eng::Director* director, int frames) {
    for (int i = 0; i < frames; ++i)
        director->mainLoop(1.0f / 60);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 2;
    std::string scratch;
    try {
        scratch = benchrig::useBuiltContent();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "memory_walk: %s\n", e.what());
        return 1;
    }
    AppShell app;
    benchrig::fitApp(app, 1136, 640);
    app.promotedApps = new AppItemList();

    eng::Director* director = eng::Director::getInstance();
    eng::SoftwareRenderer renderer;
    std::optional<benchrig::DirectorDrawing> drawing(std::in_place, renderer);

    report("start");
    director->runWithScene(LoadingScene::createScene());
    run(director, 3);
    report("loaded");
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& name : screenNames()) {
            director->replaceScene(makeSceneNamed(name));
            run(director, 90);
            report(name);
        }
    }
    std::printf("after the walk: rss %.1f MiB, peak %.1f MiB\n", statusMiB("VmRSS:"), statusMiB("VmHWM:"));

    drawing.reset(); // the screens go before the sound player does
    eng::AudioEngine::end();
    delete app.promotedApps;
    std::filesystem::remove_all(scratch);
    return 0;
}
