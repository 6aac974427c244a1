// Sharp on a phone: the real program, headless at 2400 x 1080 (1.69 device pixels per design
// unit), draws with its 2x pictures, and the edges of its art ramp over at most one pixel. The
// same screen forced to the 1x pictures ramps over about three, so the measure tells the two apart.
#include "e2e/ProgramRun.h"
#include "e2e/ScreenImages.h"
#include "e2e/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

using namespace e2e;

namespace {

struct Ramps {
    size_t edges = 0;
    int median = 0;
};

// Edges between two flat runs (three pixels each within 3 of each other) at least 96 apart in
// luminance, along every second row; an edge's ramp is the number of pixels between the runs
// more than a tenth of the step away from both.
Ramps measureRamps(const Shot& shot) {
    const int w = shot.width(), h = shot.height();
    std::vector<int> row(static_cast<size_t>(w)), widths;
    for (int y = 0; y < h; y += 2) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = shot.at(x, y);
            row[size_t(x)] = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
        }
        auto flat = [&](int x, int value) { return std::abs(row[size_t(x)] - value) <= 3; };
        for (int x = 2; x + 3 < w;) {
            const int a = row[size_t(x)];
            if (!flat(x - 1, a) || !flat(x - 2, a) || flat(x + 1, a)) {
                ++x;
                continue;
            }
            const int dir = row[size_t(x + 1)] > a ? 1 : -1;
            int end = x + 1;
            while (end + 1 < w && (row[size_t(end + 1)] - row[size_t(end)]) * dir > 0)
                ++end;
            const int b = row[size_t(end)];
            if (end + 2 < w && flat(end + 1, b) && flat(end + 2, b) && std::abs(b - a) >= 96) {
                const double lo = std::min(a, b) + 0.1 * std::abs(b - a),
                             hi = std::max(a, b) - 0.1 * std::abs(b - a);
                int inside = 0;
                for (int k = x + 1; k < end; ++k)
                    inside += row[size_t(k)] > lo && row[size_t(k)] < hi;
                widths.push_back(inside);
            }
            x = end;
        }
    }
    Ramps r;
    r.edges = widths.size();
    if (widths.empty()) return r;
    std::nth_element(widths.begin(), widths.begin() + long(widths.size() / 2), widths.end());
    r.median = widths[widths.size() / 2];
    return r;
}

Ramps rampsOfHome(const std::vector<std::string>& extra) {
    TempFolder folder("mt-e2e-sharp");
    std::ofstream(folder.file("home.txt")) << "at 1.5 shot home\nend\n";
    std::vector<std::string> args{"--headless",    "--script",    folder.file("home.txt"),
                                  "--screenshots", folder.path(), "--size",
                                  "2400x1080"};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramResult run = runProgram(MT_BINARY_DIR "/music-toy", args,
                                   {{"HOME", folder.path()}, {"XDG_DATA_HOME", folder.file("data")}});
    EXPECT_TRUE(run.started) << run.startError;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    Shot home;
    EXPECT_TRUE(home.load(folder.file("home.png"))) << home.error();
    return home.width() == 2400 ? measureRamps(home) : Ramps{};
}

TEST(SharpEdges, APhoneScreenGetsThe2xPicturesAndEdgesOfOnePixel) {
    Ramps sharp = rampsOfHome({});
    ASSERT_GT(sharp.edges, 1000u) << "the home screen has plenty of edges to measure";
    EXPECT_LE(sharp.median, 1) << "over " << sharp.edges << " edges";

    Ramps soft = rampsOfHome({"--density", "1"});
    ASSERT_GT(soft.edges, 1000u);
    EXPECT_GE(soft.median, 2) << "the 1x pictures, stretched 1.69 times, ramp over " << soft.median;
}

} // namespace
