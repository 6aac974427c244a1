// What one huge promoted-app icon costs the toy: a valid square PNG of the given side (fully
// transparent, as a hostile server may send) served on 127.0.0.1 and put on a button with
// downloadAndLoadButton, while the xylophone keeps running its frames. One iteration is the whole fetch, from
// the call until the completion is over (button shown or left hidden). Counters: the longest single frame
// (what freezes the screen), and the peak resident memory during the iteration over the level
// before it.
#include "toy_rig.h"

#include "engine/actions/Action.h"
#include "engine/base/BackgroundWork.h"
#include "engine/image/Image.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Button.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace eng;

namespace {

long residentPeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void resetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string transparentPng(const std::string& scratch, int side) {
    std::vector<uint8_t> pixels(size_t(side) * size_t(side) * 4, 0);
    Image image;
    image.initWithRawData(side, side, pixels.data());
    const std::string path = scratch + "huge.png";
    image.saveToFile(path);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_HugeIconOnAButton(benchmark::State& state) {
    benchrig::ToyRig rig;
    const std::string scratch = FileUtils::getInstance().getWritablePath();
    const std::string body = transparentPng(scratch, int(state.range(0)));
    httplib::Server server;
    server.Get("/huge.png",
               [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "image/png"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/huge.png";

    double longestMs = 0;
    long peakKb = 0;
    int n = 0;
    for (auto _ : state) {
        resetResidentPeak();
        const long before = residentPeakKb();
        RefPtr<ui::Button> button(
            ui::Button::create("app_icon_placeholder.png", "", "", ui::TextureResType::PLIST));
        bool done = false;
        const std::string path = scratch + "icon" + std::to_string(n++) + ".png";
        AppShell::downloadAndLoadButton(url, path, button.get(), CallFunc::create([&] { done = true; }));
        auto* client = network::HttpClient::getInstance();
        for (int frame = 0; frame < 60 * 120 && !done; ++frame) {
            auto start = std::chrono::steady_clock::now();
            Director::getInstance()->mainLoop(benchrig::kFrame);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longestMs = std::max(longestMs, ms);
            if (client->pendingCount() + BackgroundWork::pendingCount() == 0 && !done && frame > 2)
                break; // refused: never shown
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        peakKb = std::max(peakKb, residentPeakKb() - before);
        TextureCache::instance().removeTextureForKey(path);
    }
    state.counters["longest_frame_ms"] = longestMs;
    state.counters["peak_extra_MB"] = double(peakKb) / 1024.0;
    network::HttpClient::destroyInstance();
    server.stop();
    serving.join();
}
// 8192: the largest picture the decoder takes; 1024: the largest icon accepted.
BENCHMARK(BM_HugeIconOnAButton)->Arg(8192)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
