// The toy as a desktop program, run windowed on an X server of the test's own and used through
// it as a family would: keys pressed at the home screen, the windows' class, title and icon as a
// task bar reads them, F11 and the full screen kept for the next start, and a second start that
// raises the running toy instead of opening another.
#include "e2e/DesktopSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace e2e;

namespace {

const std::string kClass = "org.musictoy.MusicToy";
const std::string kTitle = "Music Toy";
constexpr int kScreenW = 1600, kScreenH = 1000;

std::string startOrSkip(DesktopSession& session, bool windowManager) {
    std::string why;
    if (!session.start(why, kScreenW, kScreenH)) return why;
    if (windowManager && !session.startWindowManager(why)) return why;
    return "";
}

// The toy's own windows: of the toy's class and titled so (not the gate, nor the toolkit's inner
// windows). By class, then title: xdotool does not match SDL's UTF-8 titles by name.
std::vector<std::string> toyWindows(const DesktopSession& session) {
    std::vector<std::string> toys;
    for (const std::string& id : session.search("--class", "^" + kClass + "$"))
        if (session.xprop(id, {"WM_NAME"}).find("= \"" + kTitle + "\"") != std::string::npos)
            toys.push_back(id);
    return toys;
}

std::string waitForToy(const DesktopSession& session, double seconds = 60) {
    return DesktopSession::waitForFirst(seconds, [&] { return toyWindows(session); });
}

// Escape until the run ends (a key that lands while a slide runs is held back): the back key
// leaves an instrument for home and home for the desktop.
void backOut(DesktopSession& session, size_t run, const std::string& window) {
    for (int i = 0; i < 20 && !session.ended(run); ++i) {
        session.press(window, {"Escape"});
        session.waitForEnd(run, 1.5);
    }
}

TEST(DesktopKeys, LettersAndOtherKeysDoNothingAtHomeBackspaceEnds) {
    DesktopSession session("mt-e2e-keys-home");
    if (const std::string why = startOrSkip(session, false); !why.empty()) GTEST_SKIP() << why;
    // The machine's own sound, so ALSA is asked too (its messages must stay out of the log).
    const size_t run = session.launch({}, {{"SDL_AUDIODRIVER", ""}});
    const std::string window = waitForToy(session);
    ASSERT_FALSE(window.empty()) << session.result(run).err;
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the loading scene hands over to home
    session.press(window, {"a", "q", "ctrl+q", "super", "space", "Return", "F1", "alt+F4", "ctrl+w", "Tab"});
    EXPECT_FALSE(session.waitForEnd(run, 2)) << "a key other than the phone's back key ended the toy";
    session.press(window, {"BackSpace"});
    EXPECT_TRUE(session.waitForEnd(run, 5)) << "Backspace, the phone's back key, did not end the toy at home";
    backOut(session, run, window);
    const ProgramResult& result = session.result(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A plain start tells only what a user needs: at most that there is no sound card.
    for (const std::string& line : linesOf(result.out + result.err))
        if (!line.empty()) {
            EXPECT_EQ(line.rfind("music-toy: no sound card", 0), 0u) << line;
        }
}

// On an instrument, Backspace is the back key as Escape is: home first, and from there the desktop.
TEST(DesktopKeys, BackspaceLeavesAnInstrumentForHome) {
    DesktopSession session("mt-e2e-keys-back");
    if (const std::string why = startOrSkip(session, false); !why.empty()) GTEST_SKIP() << why;
    const size_t run = session.launch({"--scene", "Xylo", "--verbose"});
    const std::string window = waitForToy(session);
    ASSERT_FALSE(window.empty()) << session.result(run).err;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    session.press(window, {"BackSpace"});
    EXPECT_FALSE(session.waitForEnd(run, 2))
        << "Backspace on an instrument ended the toy instead of going home";
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the home screen's slide
    session.press(window, {"BackSpace"});
    EXPECT_TRUE(session.waitForEnd(run, 5));
    backOut(session, run, window);
    const ProgramResult& result = session.result(run);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const size_t xylo = result.out.find("host: screen Xylo"), home = result.out.find("host: screen Play");
    EXPECT_TRUE(xylo != std::string::npos && home != std::string::npos && xylo < home) << result.out;
}

TEST(DesktopWindow, TheToyAndItsGateCarryTheMenuEntrysClassTitleAndIcon) {
    DesktopSession session("mt-e2e-class");
    // Java's toolkit sets a window's icon only where a window manager says it shows icons.
    if (const std::string why = startOrSkip(session, true); !why.empty()) GTEST_SKIP() << why;
    std::ifstream entry(MT_SOURCE_DIR "/content/desktop/org.musictoy.MusicToy.desktop");
    std::stringstream text;
    text << entry.rdbuf();
    EXPECT_NE(text.str().find("\nStartupWMClass=" + kClass + "\n"), std::string::npos) << text.str();

    // 960 x 640: the window's pixels are the design space, so the parents entry is at (900, 45).
    const size_t run = session.launch({"--size", "960x640", "--scene", "Xylo"});
    const std::string toy = waitForToy(session);
    ASSERT_FALSE(toy.empty()) << session.result(run).err;
    auto expectDressed = [&](const std::string& window, const std::string& title) {
        const std::string props = session.xprop(window, {"WM_CLASS", "WM_NAME", "_NET_WM_ICON"});
        EXPECT_NE(props.find("WM_CLASS(STRING) = \"" + kClass + "\", \"" + kClass + "\""), std::string::npos)
            << props;
        EXPECT_NE(props.find("= \"" + title + "\""), std::string::npos) << props;
        // The toolkit may set the icon a moment after the window shows.
        std::string icon = props;
        for (int i = 0; i < 50 && icon.find("Icon (128 x 128)") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            icon = session.xprop(window, {"_NET_WM_ICON"});
        }
        EXPECT_NE(icon.find("Icon (128 x 128)"), std::string::npos) << "no icon: " << icon.substr(0, 300);
    };
    expectDressed(toy, kTitle);

    std::this_thread::sleep_for(std::chrono::seconds(2));
    session.xdo({"mousemove", "--window", toy, "900", "45", "click", "1"});
    const std::string gate = session.waitForWindowNamed("For grown-ups", 30);
    ASSERT_FALSE(gate.empty()) << "the parents entry opened no gate";
    expectDressed(gate, "For grown-ups");
    session.press(gate, {"Escape"}); // closed, not passed
    backOut(session, run, toy);
    EXPECT_EQ(session.result(run).exitCode, 0) << session.result(run).err;
}

TEST(DesktopWindow, F11SwitchesToTheFullScreenAndTheNextStartKeepsIt) {
    DesktopSession session("mt-e2e-fullscreen");
    if (const std::string why = startOrSkip(session, true); !why.empty()) GTEST_SKIP() << why;
    auto size = [&](const std::string& w) {
        return session.windowInfo(w, "Width") + "x" + session.windowInfo(w, "Height");
    };
    auto waitForSize = [&](const std::string& w, const std::string& want) {
        for (int i = 0; i < 50 && size(w) != want; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return size(w);
    };
    const std::string screen = std::to_string(kScreenW) + "x" + std::to_string(kScreenH);

    size_t run = session.launch({});
    std::string window = waitForToy(session);
    ASSERT_FALSE(window.empty()) << session.result(run).err;
    EXPECT_EQ(waitForSize(window, "1136x640"), "1136x640");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    session.press(window, {"F11"});
    EXPECT_EQ(waitForSize(window, screen), screen);
    EXPECT_FALSE(session.waitForEnd(run, 1)) << "F11 is the window's key, not the home screen's";
    backOut(session, run, window);
    ASSERT_EQ(session.result(run).exitCode, 0) << session.result(run).err;

    // The next start opens full screen; F11 gives the window back, and that is kept too.
    run = session.launch({});
    window = waitForToy(session);
    ASSERT_FALSE(window.empty()) << session.result(run).err;
    EXPECT_EQ(waitForSize(window, screen), screen);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    session.press(window, {"F11"});
    EXPECT_EQ(waitForSize(window, "1136x640"), "1136x640");
    backOut(session, run, window);
    ASSERT_EQ(session.result(run).exitCode, 0) << session.result(run).err;
    std::ifstream settings(session.folder().file("data") + "/music-toy/settings.plist");
    std::stringstream kept;
    kept << settings.rdbuf();
    EXPECT_NE(kept.str().find("<key>desktopFullScreen</key>"), std::string::npos) << kept.str();
    EXPECT_NE(kept.str().find("<false"), std::string::npos) << kept.str();
}

TEST(DesktopWindow, ASecondStartRaisesTheRunningToyInsteadOfOpeningAnother) {
    DesktopSession session("mt-e2e-single");
    if (const std::string why = startOrSkip(session, true); !why.empty()) GTEST_SKIP() << why;
    const size_t first = session.launch({});
    const std::string window = waitForToy(session);
    ASSERT_FALSE(window.empty()) << session.result(first).err;
    // A window the window manager is still taking over can be mapped again after a minimise: it
    // is asked again until it stays down (a busy machine's start takes that long).
    for (int i = 0; i < 20 && session.windowInfo(window, "Map State") != "IsUnMapped"; ++i) {
        session.xdo({"windowminimize", "--sync", window});
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_EQ(session.windowInfo(window, "Map State"), "IsUnMapped");

    const size_t second = session.launch({});
    ASSERT_TRUE(session.waitForEnd(second, 60)) << "the second start did not end";
    const ProgramResult& again = session.result(second);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.err.find("already running"), std::string::npos) << again.err;
    for (int i = 0; i < 50 && session.windowInfo(window, "Map State") != "IsViewable"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(session.windowInfo(window, "Map State"), "IsViewable") << "the running toy was not raised";
    EXPECT_EQ(toyWindows(session).size(), 1u);
    EXPECT_FALSE(session.ended(first));

    // A headless run (a script) on the same folder is not a second toy on screen: it runs.
    std::ofstream(session.folder().file("s.txt")) << "at 0.2 end\n";
    const size_t scripted = session.launch({"--headless", "--script", session.folder().file("s.txt")});
    ASSERT_TRUE(session.waitForEnd(scripted, 60));
    EXPECT_EQ(session.result(scripted).exitCode, 0) << session.result(scripted).err;

    backOut(session, first, window);
    EXPECT_EQ(session.result(first).exitCode, 0) << session.result(first).err;
}

} // namespace
