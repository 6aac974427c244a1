// Memory after visiting every screen, as the headless program would: the loading scene's pass,
// then each screen in turn replacing the last (a few seconds of frames each, so transitions end
// and the old screen is gone), drawn at 1136 x 640 (or the screen given) by the software renderer,
// with the pictures of the density the toy picks for that screen. Prints resident and peak
// memory (VmRSS, VmHWM) after loading and after each screen. No JVM: the library alone.
//   build/default/bench/bench_memory_walk [rounds [WxH [density]]]   (default 2 rounds over all
//   screens at 1136x640; 2400x1080 walks with the 2x pictures, as does a density of 2)
#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "app/Screens.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/EngineServices.h"
#include "engine/render/GLView.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/screen/Letterbox.h"
#include "toy_rig.h"

#include <algorithm>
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
    int screenW = 1136, screenH = 640;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &screenW, &screenH) != 2) {
        std::fprintf(stderr, "usage: bench_memory_walk [rounds [WxH [density]]]\n");
        return 2;
    }
    // The view the launch gets on that screen, and the density it picks there.
    const eng::Letterbox box = eng::Letterbox::atLaunch(screenW, screenH);
    std::string scratch;
    try {
        scratch = benchrig::useBuiltContent();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "memory_walk: %s\n", e.what());
        return 1;
    }
    AppShell app;
    benchrig::fitApp(app, box.width, box.height);
    const float viewScale = std::max(float(box.width) / 960, float(box.height) / 640);
    const int density =
        argc > 3 ? std::atoi(argv[3]) : eng::FileUtils::pictureDensityFor(viewScale * app.fitScale);
    eng::FileUtils::getInstance().setPictureDensity(density);
    std::printf("screen %dx%d, view %dx%d, pictures at %dx\n", screenW, screenH, box.width, box.height,
                density);
    app.promotedApps = new AppItemList();

    eng::Director* director = eng::Director::getInstance();
    eng::SoftwareRenderer renderer;
    std::optional<benchrig::DirectorDrawing> drawing(std::in_place, renderer, box.width, box.height);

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
