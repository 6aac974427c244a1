// Start-up loading on the real content, each part beside a parallel peer in the same run:
//  - the loading scene from its creation to the first drawn frame of the home screen;
//  - the four sheets through the engine's parallel loader, and plain libpng decoding them on 4
//    threads as the loader does (from the file, the same checksums skipped);
//  - the 92 sounds through the loader, and oggdec processes decoding them side by side (as many
//    at once as this process may use CPUs).
// Run under `taskset -c 0,1` for a 2-core machine: the loader and oggdec follow the CPU set.
#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/base/UsableCpus.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/EngineServices.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/ParallelLoader.h"
#include "engine/render/GLView.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "helpers/SoundFacade.h"
#include "navigation/PlayScene.h"
#include "toy_rig.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Repetitions report their least and greatest beside the median.
void withRange(benchmark::internal::Benchmark* b) {
    b->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(15)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}
const std::string kResources = std::string(MT_BINARY_DIR) + "/resources/";

// Resources, services and an application object with the 1136 x 640 fitting, made once.
struct Content {
    Content() {
        scratch = benchrig::useBuiltContent();
        benchrig::fitApp(app, 1136, 640);
        eng::FileUtils& files = eng::FileUtils::getInstance();
        app.promotedApps = new AppItemList();
        for (const std::string& sheet : LoadingScene::sheetNames()) {
            eng::SheetFile f;
            eng::ValueMap plist = files.getValueMapFromFile(sheet);
            sheetTextures.push_back(kResources + "res/" + plist.at("texture").asString());
        }
        for (const std::string& sound : LoadingScene::soundNames())
            soundFiles.push_back(files.fullPathForFilename(soundFileFor(sound)));
    }
    ~Content() {
        delete app.promotedApps;
        std::filesystem::remove_all(scratch);
    }
    static void emptyCaches() {
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAll();
        eng::AudioEngine::uncacheAll();
    }
    AppShell app;
    std::string scratch;
    std::vector<std::string> sheetTextures, soundFiles;
};

Content& content() {
    static Content c;
    return c;
}

// Arguments: the picture density, and the screen: 0 a 1136 x 640 window, 1 a 2400 x 1080 phone
// (its view is 1917 x 1080, 1.69 device pixels per design unit, where the toy picks 2x). The
// phone with the 1x pictures is the 2x start's peer: the same screen and frame, a quarter of
// the pixels to decode.
void BM_StartToFirstHomeFrame(benchmark::State& state) {
    Content& c = content();
    const int density = int(state.range(0));
    const bool phone = state.range(1) != 0;
    const int width = phone ? 1917 : benchrig::kWidth, height = phone ? 1080 : benchrig::kHeight;
    benchrig::fitApp(c.app, width, height);
    eng::FileUtils::getInstance().setPictureDensity(density);
    eng::Director* director = eng::Director::getInstance();
    eng::LaunchOptions::current() = eng::LaunchOptions();
    for (auto _ : state) {
        Content::emptyCaches();
        eng::SoftwareRenderer renderer;
        benchrig::DirectorDrawing drawing(renderer, width, height);

        Clock::time_point start = Clock::now();
        director->runWithScene(LoadingScene::createScene());
        int frames = 0;
        auto home = [&] {
            eng::Scene* s = director->getRunningScene();
            return s && !s->getChildren().empty() && dynamic_cast<PlayScene*>(s->getChildren().front());
        };
        while (!home() && frames < 10) {
            director->mainLoop(1.0f / 60);
            ++frames;
        }
        renderer.framebuffer(); // the frame is drawn, not only recorded
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["frames"] = frames;
        if (!home()) state.SkipWithError("the home screen never came");
    }
    state.counters["cpus"] = eng::usableCpuCount();
    Content::emptyCaches();
    benchrig::fitApp(c.app, benchrig::kWidth, benchrig::kHeight);
    eng::FileUtils::getInstance().setPictureDensity(1);
}
BENCHMARK(BM_StartToFirstHomeFrame)
    ->ArgNames({"density", "phone"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Apply(withRange);

void BM_SheetsThroughTheLoader(benchmark::State& state) {
    content();
    for (auto _ : state) {
        Content::emptyCaches();
        Clock::time_point start = Clock::now();
        eng::ParallelLoader loader;
        for (const std::string& sheet : LoadingScene::sheetNames())
            loader.addAll(eng::SpriteFrameCache::instance().addSpriteFramesJobs(sheet));
        loader.run();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["frames"] = double(eng::SpriteFrameCache::instance().size());
    Content::emptyCaches();
}
BENCHMARK(BM_SheetsThroughTheLoader)->Apply(withRange);

// The peer: each sheet decoded by plain libpng straight from its file (no copy of the file, an
// output buffer not filled first), with the checksums handled as the loader handles the shipped
// sheets (CRCs and Adler-32 not checked), one thread per sheet.
bool decodeWithLibpng(const std::string& path, std::unique_ptr<uint8_t[]>& rgba) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows;
    bool ok = false;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        if (png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA) {
            rgba.reset(new uint8_t[size_t(w) * h * 4]);
            rows.resize(h);
            for (png_uint_32 y = 0; y < h; ++y)
                rows[y] = rgba.get() + size_t(y) * w * 4;
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
            ok = true;
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::fclose(file);
    return ok;
}

void BM_SheetsLibpngFourThreads(benchmark::State& state) {
    const std::vector<std::string>& files = content().sheetTextures;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::vector<std::unique_ptr<uint8_t[]>> out(files.size());
        std::vector<std::thread> threads;
        std::atomic<int> failed{0};
        for (size_t i = 0; i < files.size(); ++i)
            threads.emplace_back([&, i] { failed += !decodeWithLibpng(files[i], out[i]); });
        for (std::thread& t : threads)
            t.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (failed) state.SkipWithError("libpng could not read a sheet");
    }
}
BENCHMARK(BM_SheetsLibpngFourThreads)->Apply(withRange);

void BM_SoundsThroughTheLoader(benchmark::State& state) {
    content();
    for (auto _ : state) {
        Content::emptyCaches();
        Clock::time_point start = Clock::now();
        eng::ParallelLoader loader;
        for (const std::string& sound : LoadingScene::soundNames())
            loader.add(uPreloadEffectJob(sound));
        loader.run();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    Content::emptyCaches();
}
BENCHMARK(BM_SoundsThroughTheLoader)->Apply(withRange);

// The peer: one oggdec process per file writing its WAV into a scratch folder, as many running
// at once as there are CPUs to run them.
void BM_SoundsOggdecProcesses(benchmark::State& state) {
    const Content& c = content();
    if (access("/usr/bin/oggdec", X_OK) != 0) {
        state.SkipWithError("oggdec is not installed (Debian vorbis-tools)");
        return;
    }
    const size_t parallel = size_t(eng::usableCpuCount());
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        size_t next = 0, running = 0;
        bool failed = false;
        while (next < c.soundFiles.size() || running > 0) {
            while (running < parallel && next < c.soundFiles.size()) {
                std::string out = c.scratch + "/" + std::to_string(next) + ".wav";
                const char* argv[] = {"oggdec", "-Q", "-o", out.c_str(), c.soundFiles[next].c_str(), nullptr};
                pid_t pid;
                if (posix_spawn(&pid, "/usr/bin/oggdec", nullptr, nullptr, const_cast<char**>(argv),
                                environ) != 0)
                    failed = true;
                else
                    ++running;
                ++next;
            }
            int status = 0;
            if (running > 0 && wait(&status) > 0) {
                --running;
                failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (failed) state.SkipWithError("an oggdec process failed");
    }
    state.counters["processes"] = double(parallel);
}
BENCHMARK(BM_SoundsOggdecProcesses)->Apply(withRange);

} // namespace

BENCHMARK_MAIN();
