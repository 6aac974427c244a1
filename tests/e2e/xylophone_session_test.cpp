// A child's session with the real program, run headless through its Java launcher: the home
// screen, play, two fingers on two bars, a slide across the bars, back home, and a key that
// quits. The recorded mix, the screenshots and the host's screen reports are then checked
// against what the child did.
#include "e2e/MixAnalysis.h"
#include "e2e/ProgramRun.h"
#include "e2e/ScreenImages.h"
#include "e2e/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace e2e;

namespace {

// The xylophone as XyloScene.csb lays it out: bar centres, lit-overlay heights, and the notes
// of the bars, C major from C5 to C6.
constexpr double kBarX[8] = {267, 355, 443, 531, 619, 707, 795, 883};
constexpr double kBarY = 270;
constexpr double kBarWidth = 94;
constexpr double kLitHeight[8] = {350, 332, 314, 296, 278, 260, 242, 224};
constexpr double kBarHz[8] = {523.25, 587.33, 659.26, 698.46, 783.99, 880.00, 987.77, 1046.50};
constexpr double kTouchY = 170;     // low on the bars, away from the mallet heads
constexpr double kHeldTouchY = 130; // bar 4 is held at its foot, so its notes keep off the head above
constexpr double kEyeX[2] = {102, 162};
constexpr double kEyeY = 339;
constexpr double kPlayButtonX = 480, kPlayButtonY = 290; // PlayScene.csb

// Script frames (60 per second). Events are placed a little before a frame's start so each
// lands on exactly that frame.
constexpr int kTapPlay = 72;
constexpr int kShotRest = 132;
constexpr int kTwoFingers = 150; // bar 4 (F5) and bar 7 (B5): the mallets resting over them strike
constexpr int kShotHeld = 174;
constexpr int kMoveAside = 180;
constexpr int kShotLooked = 186;
constexpr int kLiftBoth = 192;
constexpr int kSlideStart = 216; // on bar 1, then across bars 2 to 5
constexpr int kSlideStep = 18;
constexpr int kSlideBars = 5;
constexpr int kBackKey = 318;
constexpr int kShotHomeAgain = 360;
constexpr int kQuitKey = 378;
constexpr int kShotTooLate = 450;
constexpr int kScriptEnd = 480;

double frameTime(int frame) {
    return frame / 60.0;
}

struct SizeCase {
    const char* name;
    ScreenFit fit;
};

std::ostream& operator<<(std::ostream& o, const SizeCase& c) {
    return o << c.name;
}

class ScriptWriter {
public:
    explicit ScriptWriter(const ScreenFit& fit) : fit_(fit) {}
    void at(int frame, const std::string& event) {
        char time[32];
        std::snprintf(time, sizeof time, "%.4f", (frame - 0.4) / 60.0);
        text_ << "at " << time << " " << event << "\n";
    }
    // A finger event at a point of the scene file.
    void touch(int frame, const char* what, int finger, double x, double y) {
        std::ostringstream e;
        e << what << " " << finger << " " << fit_.worldX(x) << " " << fit_.worldY(y);
        at(frame, e.str());
    }
    std::string text() const { return text_.str(); }

private:
    ScreenFit fit_;
    std::ostringstream text_;
};

std::string sessionScript(const ScreenFit& fit) {
    ScriptWriter s(fit);
    s.touch(kTapPlay, "down", 1, kPlayButtonX, kPlayButtonY);
    s.touch(kTapPlay + 6, "up", 1, kPlayButtonX, kPlayButtonY);
    s.at(kShotRest, "shot rest");
    s.touch(kTwoFingers, "down", 1, kBarX[3], kHeldTouchY);
    s.touch(kTwoFingers, "down", 2, kBarX[6], kTouchY);
    s.at(kTwoFingers + 1, "shot strike");
    s.at(kShotHeld, "shot held");
    s.touch(kMoveAside, "move", 2, 940, 60); // far to the right, below the bars
    s.at(kShotLooked, "shot looked");
    s.touch(kLiftBoth, "up", 1, kBarX[3], kHeldTouchY);
    s.touch(kLiftBoth, "up", 2, 940, 60);
    // Entering a bar frees the finger; the bar sounds on the next move, so each bar gets three.
    s.touch(kSlideStart, "down", 3, kBarX[0], kTouchY);
    s.touch(kSlideStart + 6, "move", 3, kBarX[0] + 20, kTouchY);
    for (int k = 1; k < kSlideBars; ++k) {
        int f = kSlideStart + k * kSlideStep;
        s.touch(f - 3, "move", 3, kBarX[k] - 20, kTouchY);
        s.touch(f, "move", 3, kBarX[k], kTouchY);
        s.touch(f + 6, "move", 3, kBarX[k] + 20, kTouchY);
    }
    s.touch(kSlideStart + kSlideBars * kSlideStep, "up", 3, kBarX[kSlideBars - 1] + 20, kTouchY);
    s.at(kBackKey, "key back");
    s.at(kShotHomeAgain, "shot home-again");
    s.at(kQuitKey, "key back");
    s.at(kShotTooLate, "shot too-late");
    s.at(kScriptEnd, "end");
    return s.text();
}

struct Session {
    TempFolder folder{"mt-e2e-xylo"};
    ProgramResult run;
    eng::audio::WavData wav;
    std::string wavError;
    std::vector<float> mono;
    std::map<std::string, Shot> shots;
    std::vector<std::string> missingShots;

    std::string shotsDir() const { return folder.file("shots"); }
};

void runSession(const SizeCase& c, Session& s) {
    std::ofstream(s.folder.file("session.txt")) << sessionScript(c.fit);
    std::string size = std::to_string(c.fit.windowWidth) + "x" + std::to_string(c.fit.windowHeight);
    s.run = runProgram(MT_BINARY_DIR "/music-toy",
                       {"--headless", "--script", s.folder.file("session.txt"), "--screenshots", s.shotsDir(),
                        "--audio-out", s.folder.file("mix.wav"), "--size", size},
                       {{"HOME", s.folder.path()}, {"XDG_DATA_HOME", s.folder.file("data")}});
    if (eng::audio::readWavFile(s.folder.file("mix.wav"), s.wav, &s.wavError)) s.mono = monoOf(s.wav);
    for (const char* name : {"rest", "strike", "held", "looked", "home-again"}) {
        if (!s.shots[name].load(s.shotsDir() + "/" + name + ".png")) s.missingShots.push_back(name);
    }
}

class XylophoneSession : public testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override {
        runSession(GetParam(), session);
        s = &session;
        ASSERT_TRUE(s->run.started) << s->run.startError;
        ASSERT_FALSE(s->run.timedOut) << s->run.err;
    }
    const ScreenFit& fit() const { return GetParam().fit; }
    const Shot& shot(const std::string& name) const { return s->shots.at(name); }
    bool haveShots() const {
        if (s->missingShots.empty()) return true;
        ADD_FAILURE() << "missing shot " << s->missingShots.front() << "\n" << s->run.err;
        return false;
    }

    void checkScreenReportsAndEnd() const;
    void checkNotes() const;
    void checkLitBars() const;
    void checkMallet() const;
    void checkPupils() const;

    Session session;
    const Session* s = nullptr;
};

// One run per window size, every check on it.
TEST_P(XylophoneSession, IsHeardSeenAndReportedAsPlayed) {
    {
        SCOPED_TRACE("screen reports and the end of the run");
        checkScreenReportsAndEnd();
    }
    {
        SCOPED_TRACE("notes in the mix");
        checkNotes();
    }
    {
        SCOPED_TRACE("lit bars");
        checkLitBars();
    }
    {
        SCOPED_TRACE("mallet swing");
        checkMallet();
    }
    {
        SCOPED_TRACE("pupils");
        checkPupils();
    }
}

void XylophoneSession::checkScreenReportsAndEnd() const {
    std::vector<std::string> screens;
    for (const std::string& line : linesOf(s->run.out))
        if (line.rfind("host: screen ", 0) == 0) screens.push_back(line.substr(13));
    EXPECT_EQ(screens, (std::vector<std::string>{"Play", "Xylo", "Play"})) << s->run.out;
    EXPECT_EQ(s->run.exitCode, 0) << s->run.err;

    // Home was reached and shown before the quit key; nothing after it ran.
    EXPECT_TRUE(std::filesystem::exists(s->shotsDir() + "/home-again.png"));
    EXPECT_FALSE(std::filesystem::exists(s->shotsDir() + "/too-late.png"));
    ASSERT_TRUE(s->wavError.empty()) << s->wavError;
    double recorded = double(s->wav.frames()) / 48000;
    EXPECT_GE(recorded, frameTime(kQuitKey));
    EXPECT_LE(recorded, frameTime(kQuitKey + 3));
}

void XylophoneSession::checkNotes() const {
    ASSERT_TRUE(s->wavError.empty()) << s->wavError;
    ASSERT_EQ(s->wav.sampleRate, 48000);
    ASSERT_EQ(s->wav.channels, 2);

    struct Note {
        int frame;
        std::vector<int> bars;
    };
    std::vector<Note> expected = {{kTwoFingers, {3, 6}}};
    for (int k = 0; k < kSlideBars; ++k)
        expected.push_back({kSlideStart + k * kSlideStep, {k}});

    // Every note start in the whole mix, and nothing else: no lost, doubled or stray notes.
    std::vector<double> onsets = onsetTimes(s->mono, 48000);
    ASSERT_EQ(onsets.size(), expected.size()) << testing::PrintToString(onsets);
    // A touch is handled in its frame, whose sound is mixed right after it: allow that frame,
    // the next one and one mixing period.
    const double late = 2 / 60.0 + 800 / 48000.0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Note& note = expected[i];
        double t = frameTime(note.frame);
        SCOPED_TRACE("note at frame " + std::to_string(note.frame));
        EXPECT_GE(onsets[i], t - 1 / 60.0);
        EXPECT_LE(onsets[i], t + late);

        std::vector<double> pitches = addedPitches(s->mono, 48000, onsets[i], note.bars.size(), 450, 1250);
        ASSERT_EQ(pitches.size(), note.bars.size());
        std::sort(pitches.begin(), pitches.end());
        for (size_t b = 0; b < note.bars.size(); ++b) {
            double want = kBarHz[note.bars[b]];
            EXPECT_NEAR(pitches[b] / want, 1.0, 0.03)
                << "bar " << note.bars[b] + 1 << " heard at " << pitches[b] << " Hz, wanted " << want;
        }
    }
}

void XylophoneSession::checkLitBars() const {
    if (!haveShots()) return;
    for (int bar : {3, 6}) {
        PixelRect lit = pixelRectOf(fit(), kBarX[bar], kBarY, kBarWidth - 20, kLitHeight[bar] - 40);
        EXPECT_GT(changedShare(shot("rest"), shot("held"), lit), 0.3) << "bar " << bar + 1;
    }
    for (int bar : {0, 1}) {
        PixelRect unlit = pixelRectOf(fit(), kBarX[bar], kBarY, kBarWidth - 20, kLitHeight[bar] - 40);
        EXPECT_LT(changedShare(shot("rest"), shot("held"), unlit), 0.02) << "bar " << bar + 1;
    }
}

void XylophoneSession::checkMallet() const {
    if (!haveShots()) return;
    // The pink head of the first mallet, resting over bar 4.
    auto pink = [](int r, int g, int b) { return r > 180 && g < 130 && b > 100 && b < 210 && r - b > 50; };
    PixelRect around = pixelRectOf(fit(), 531, 225, 200, 120);
    Centroid rest = centroidOf(shot("rest"), around, pink);
    Centroid strike = centroidOf(shot("strike"), around, pink);
    Centroid after = centroidOf(shot("held"), around, pink);
    ASSERT_GT(rest.count, 200);
    ASSERT_GT(strike.count, 200);
    ASSERT_GT(after.count, 200);
    // Mid-swing the head has turned towards the bar, then it comes back to rest.
    EXPECT_GT(std::hypot(strike.x - rest.x, strike.y - rest.y), 15 * fit().viewScale() * fit().fitScale)
        << "rest " << rest.x << "," << rest.y << " strike " << strike.x << "," << strike.y;
    EXPECT_LT(std::hypot(after.x - rest.x, after.y - rest.y), 1.5);
}

void XylophoneSession::checkPupils() const {
    if (!haveShots()) return;
    auto dark = [](int r, int g, int b) { return r < 100 && g < 80 && b < 120; };
    for (double eyeX : kEyeX) {
        // The hedgehog keeps to the left edge: its eyes move left by the margin.
        PixelRect eye = pixelRectOf(fit(), eyeX - fit().horizontalMargin, kEyeY, 40, 40);
        Centroid before = centroidOf(shot("held"), eye, dark);
        Centroid looking = centroidOf(shot("looked"), eye, dark);
        ASSERT_GT(before.count, 50);
        ASSERT_GT(looking.count, 50);
        // The finger went far right and down: the pupils follow, off their rest point.
        EXPECT_GT(looking.x - before.x, 1.5) << "eye at " << eyeX;
        EXPECT_GT(looking.y - before.y, 0.3) << "eye at " << eyeX;
        EXPECT_GT(changedShare(shot("held"), shot("looked"), eye), 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, XylophoneSession,
                         testing::Values(SizeCase{"design_960x640", {960, 640, 1, 0}},
                                         SizeCase{"wide_1136x640", {1136, 640, 0.84507, 88}}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
