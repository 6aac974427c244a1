// The headless script format: what valid lines become, and a clear, line-numbered error (never
// a crash) for broken ones. Also the small input helpers that scripts and the window share.
#include "engine/input/FingerIds.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Script.h"
#include "engine/platform/ScriptHooks.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace eng;
using Kind = ScriptEvent::Kind;

namespace {

TEST(ScriptParse, HeldKeysNameTheirPhysicalKey) {
    std::string error;
    std::optional<Script> s = Script::parse("at 1 keydown a\nkeydown semicolon\nkeydown escape\n"
                                            "at 2 keyup a\nkeyup semicolon\nkeyup escape\nkeydown 0\n",
                                            "t.script", error);
    ASSERT_TRUE(s) << error;
    struct Want {
        Kind kind;
        int scancode;
        int key;
    } want[] = {{Kind::KeyDown, 4, 1000}, {Kind::KeyDown, 51, 1000}, {Kind::KeyDown, 41, 6},
                {Kind::KeyUp, 4, 1000},   {Kind::KeyUp, 51, 1000},   {Kind::KeyUp, 41, 6},
                {Kind::KeyDown, 39, 1000}};
    ASSERT_EQ(s->events.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->events[i].kind, want[i].kind);
        EXPECT_EQ(s->events[i].scancode, want[i].scancode);
        EXPECT_EQ(s->events[i].key, want[i].key);
    }
}

TEST(ScriptParse, ValidLinesBecomeTimedEvents) {
    const char* text = "# two fingers land together\n"
                       "at 0.5 down 1 100 200\n"
                       "at 0.5 down 2 px 10 20   # window pixels\n"
                       "move 1 110.5 -3\n"
                       "\n"
                       "  at 1 up 1 110 200\r\n"
                       "at 1.25 cancel 2\n"
                       "at 2 key 6\n"
                       "at 2 key back\n"
                       "at +2.5 shot home-1.v2\n"
                       "at 3 gate pass\n"
                       "at 3 volume 0.5 fast\n"
                       "at 4 end\n"
                       "# trailing comment\n";
    std::string error;
    std::optional<Script> s = Script::parse(text, "t.script", error);
    ASSERT_TRUE(s) << error;
    struct Want {
        Kind kind;
        double time;
        int line;
    } want[] = {{Kind::Down, 0.5, 2},    {Kind::Down, 0.5, 3},   {Kind::Move, 0.5, 4}, {Kind::Up, 1, 6},
                {Kind::Cancel, 1.25, 7}, {Kind::Key, 2, 8},      {Kind::Key, 2, 9},    {Kind::Shot, 2.5, 10},
                {Kind::Command, 3, 11},  {Kind::Command, 3, 12}, {Kind::End, 4, 13}};
    ASSERT_EQ(s->events.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->events[i].kind, want[i].kind);
        EXPECT_DOUBLE_EQ(s->events[i].time, want[i].time);
        EXPECT_EQ(s->events[i].line, want[i].line);
    }
    const auto& e = s->events;
    EXPECT_EQ(e[0].id, 1);
    EXPECT_EQ(e[0].point, Vec2(100, 200));
    EXPECT_FALSE(e[0].pixels);
    EXPECT_TRUE(e[1].pixels);
    EXPECT_EQ(e[1].point, Vec2(10, 20));
    EXPECT_EQ(e[2].point, Vec2(110.5f, -3));
    EXPECT_EQ(e[5].key, 6);
    EXPECT_EQ(e[6].key, 6);
    EXPECT_EQ(e[7].name, "home-1.v2");
    EXPECT_EQ(e[8].name, "gate");
    EXPECT_EQ(e[8].args, std::vector<std::string>{"pass"});
    EXPECT_EQ(e[9].name, "volume");
    EXPECT_EQ(e[9].args, (std::vector<std::string>{"0.5", "fast"}));
}

// Times are read by the engine's own decimal reader, not std::from_chars (missing for doubles in
// some C++ libraries): every text reads as from_chars reads it, to the last bit, or is refused
// where from_chars refuses it.
TEST(ScriptParse, TimesReadAsFromCharsReadsThem) {
    const char* texts[] = {"0",
                           "1",
                           "1.",
                           ".5",
                           "+2.5",
                           "0.1",
                           "1e1",
                           "1E-1",
                           "0.30000000000000004",
                           "3599.9999999999995",
                           "00012",
                           "-0",
                           "4.9e-324",
                           "2.2250738585072014e-308",
                           "1e-400",
                           "1e400",
                           "1e",
                           "1e+",
                           ".",
                           "+",
                           "-1",
                           "+-0",
                           "--1",
                           "1.2.3",
                           "0x10",
                           "inf",
                           "nan",
                           "1_0",
                           "12abc",
                           "3600",
                           "3600.0000000000005"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string_view t(text);
        if (!t.empty() && t[0] == '+') t.remove_prefix(1);
        double want = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), want);
        const bool accepted = ec == std::errc() && end == t.data() + t.size() && std::isfinite(want) &&
                              want >= 0 && want <= Script::kMaxTime;
        std::string error;
        std::optional<Script> s = Script::parse(std::string("at ") + text + " end\n", "t.script", error);
        ASSERT_EQ(bool(s), accepted) << error;
        if (accepted) {
            EXPECT_EQ(std::bit_cast<uint64_t>(s->events[0].time), std::bit_cast<uint64_t>(want));
        }
    }
}

TEST(ScriptParse, BrokenLinesNameTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* error; // expected part of the message
    } cases[] = {
        {"at", "s:1: 'at' wants a time"},
        {"at soon down 1 2 3", "s:1: 'at' wants a time"},
        {"at -1 down 1 2 3", "s:1: 'at' wants a time"},
        {"at nan down 1 2 3", "s:1: 'at' wants a time"},
        {"at inf down 1 2 3", "s:1: 'at' wants a time"},
        {"at 1e999 down 1 2 3", "s:1: 'at' wants a time"},
        {"at 1e300 down 1 2 3", "s:1: 'at' wants a time in seconds (0 to 3600)"},
        {"at 3600.5 end", "s:1: 'at' wants a time"},
        {"at 2", "s:1: 'at 2' has no event after it"},
        {"at 2 down 1 0 0\nat 1 up 1 0 0", "s:2: time 1 is earlier"},
        {"down 1 2", "s:1: 'down' wants ID X Y"},
        {"down 1 2 3 4", "s:1: 'down' wants ID X Y"},
        {"down one 2 3", "s:1: finger id 'one'"},
        {"down -1 2 3", "s:1: finger id '-1'"},
        {"down 99999999999 2 3", "s:1: finger id"},
        {"down 1 x 3", "s:1: 'down' wants two numbers"},
        {"down 1 2 3e9", "s:1: 'down' wants two numbers"},
        {"down 1 px 2", "s:1: 'down' wants ID X Y"},
        {"down 1 2 3\ndown 1 4 5", "s:2: finger 1 is already down"},
        {"move 3 1 1", "s:1: finger 3 is not down"},
        {"\n\nup 3 1 1", "s:3: finger 3 is not down"},
        {"down 1 0 0\nup 1 0 0\ncancel 1", "s:3: finger 1 is not down"},
        {"cancel", "s:1: 'cancel' wants a finger id"},
        {"key", "s:1: 'key' wants a key code"},
        {"key enter", "s:1: 'key' wants a key code"},
        {"key 6 7", "s:1: 'key' wants a key code"},
        {"keydown", "s:1: 'keydown' wants a key name"},
        {"keydown capslockish", "s:1: 'keydown' wants a key name"},
        {"keydown a b", "s:1: 'keydown' wants a key name"},
        {"keyup a", "s:1: key 'a' is not down"},
        {"keydown a\nkeydown a", "s:2: key 'a' is already down"},
        {"shot", "s:1: 'shot' wants one file name"},
        {"shot ../escape", "s:1: 'shot' wants one file name"},
        {"shot .hidden", "s:1: 'shot' wants one file name"},
        {"shot a/b", "s:1: 'shot' wants one file name"},
        {"shot a b", "s:1: 'shot' wants one file name"},
        {"gate", "s:1: 'gate' wants pass, fail or none"},
        {"gate maybe", "s:1: 'gate' wants pass, fail or none"},
        {"end now", "s:1: 'end' takes nothing"},
        {"end\ndown 1 0 0", "s:2: nothing may follow 'end'"},
        {"Down 1 2 3", "s:1: unknown command 'Down'"},
        {"at 1 at 2 down 1 2 3", "s:1: unknown command 'at'"},
        {"42", "s:1: unknown command '42'"},
        {"\x01\xff\xfe garbage", "s:1: unknown command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(Script::parse(c.text, "s", error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ScriptParse, CommandsNeedARegisteredHook) {
    std::string error;
    std::optional<Script> s = Script::parse("at 1 gate none\nat 2 wave hello", "s", error);
    ASSERT_TRUE(s) << error;
    EXPECT_FALSE(s->checkCommands("s", error));
    EXPECT_NE(error.find("s:1: unknown command 'gate'"), std::string::npos) << error;
    ASSERT_TRUE(ScriptHooks::registerCommand("gate", [](const std::vector<std::string>&) {}));
    EXPECT_FALSE(s->checkCommands("s", error));
    EXPECT_NE(error.find("s:2: unknown command 'wave'"), std::string::npos) << error;
    ASSERT_TRUE(ScriptHooks::registerCommand("wave", [](const std::vector<std::string>&) {}));
    EXPECT_TRUE(s->checkCommands("s", error));
    // Built-in words stay the script's own.
    EXPECT_FALSE(ScriptHooks::registerCommand("shot", [](const std::vector<std::string>&) {}));
    EXPECT_FALSE(ScriptHooks::registerCommand("", [](const std::vector<std::string>&) {}));
    ScriptHooks::clear();
}

// What is not a script file of sane size is refused as a bad line is, before anything runs.
TEST(ScriptParse, OnlyRegularFilesOfBoundedSizeAreLoaded) {
    testsupport::TempDir dir("mt-script");
    std::ofstream(dir.file("ok.txt")) << "at 1 end\n";
    {
        std::ofstream big(dir.file("big.txt"));
        for (size_t i = 0; i * 13 <= Script::kMaxBytes; ++i)
            big << "at 1 key 6\n#\n";
    }
    struct Case {
        std::string path;
        std::string error; // expected part of the message; empty: it loads
    } cases[] = {
        {dir.file("ok.txt"), ""},
        {"/nonexistent/dir/x.script", "/nonexistent/dir/x.script:1: cannot read"},
        {dir.path(), dir.path() + ":1: the script is not a regular file"},
        {"/dev/zero", "/dev/zero:1: the script is not a regular file"},
        // The line where the limit was crossed: 2 lines per 13 bytes.
        {dir.file("big.txt"), dir.file("big.txt") + ":" + std::to_string(Script::kMaxBytes * 2 / 13) +
                                  ": the script is longer than 1 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        std::optional<Script> s = Script::load(c.path, error);
        EXPECT_EQ(bool(s), c.error.empty()) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(LaunchFlags, ParsedOrRefusedWithAReason) {
    struct Case {
        std::vector<const char*> args;
        LaunchOptions::Parse result;
        const char* error;
    } cases[] = {
        {{}, LaunchOptions::Parse::Run, ""},
        {{"--help"}, LaunchOptions::Parse::Help, ""},
        {{"--size", "10x10", "--version"}, LaunchOptions::Parse::Version, ""},
        {{"--verbose"}, LaunchOptions::Parse::Run, ""},
        {{"--size", "1024x768", "--scene", "XyloScene", "--resources", "/r"}, LaunchOptions::Parse::Run, ""},
        {{"--headless", "--frames", "3"}, LaunchOptions::Parse::Run, ""},
        {{"--headless", "--script", "a", "--screenshots", "d", "--audio-out", "o.wav"},
         LaunchOptions::Parse::Run,
         ""},
        {{"--fullscreen"}, LaunchOptions::Parse::Error, "unknown option '--fullscreen'"},
        {{"--size"}, LaunchOptions::Parse::Error, "--size needs a value"},
        {{"--size", "1024"}, LaunchOptions::Parse::Error, "--size wants"},
        {{"--size", "0x640"}, LaunchOptions::Parse::Error, "--size wants"},
        {{"--size", "1024x768x2"}, LaunchOptions::Parse::Error, "--size wants"},
        {{"--size", "99999x640"}, LaunchOptions::Parse::Error, "--size wants"},
        {{"--size", "16384x16384"}, LaunchOptions::Parse::Error, "at most 4096x2304"},
        {{"--size", "4097x100"}, LaunchOptions::Parse::Error, "--size wants"},
        {{"--size", "4096x4096"}, LaunchOptions::Parse::Error, "--size wants"},
        {{"--size", "4096x2304"}, LaunchOptions::Parse::Run, ""},
        {{"--size", "2304x4096"}, LaunchOptions::Parse::Run, ""},
        {{"--headless", "--frames", "0"}, LaunchOptions::Parse::Error, "--frames wants"},
        {{"--headless", "--frames", "ten"}, LaunchOptions::Parse::Error, "--frames wants"},
        {{"--frames", "10"}, LaunchOptions::Parse::Error, "only applies to --headless"},
        {{"--headless"}, LaunchOptions::Parse::Error, "--headless needs --script"},
        {{"--scene", ""}, LaunchOptions::Parse::Error, "--scene needs a value"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"music-toy"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
        LaunchOptions o;
        std::string error;
        EXPECT_EQ(LaunchOptions::parse(int(argv.size()), argv.data(), "/default", o, error), c.result);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    LaunchOptions o;
    std::string error;
    const char* argv[] = {"music-toy", "--size", "1024x768", "--scene", "XyloScene"};
    ASSERT_EQ(LaunchOptions::parse(5, argv, "/default", o, error), LaunchOptions::Parse::Run);
    EXPECT_EQ(o.frameSize, Size(1024, 768));
    EXPECT_EQ(o.sceneName, "XyloScene");
    EXPECT_EQ(o.resourceDir, "/default");
    EXPECT_FALSE(o.headless);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it)
        found.insert(it->str());
    return found;
}

// What --help names is what the parser takes, and the README, the desktop page and the man page
// name it too: a flag added to one and not the others is what users of the others never find.
TEST(LaunchFlags, EveryFlagIsInTheHelpTheParserTheReadmeAndTheManPage) {
    const std::string help = LaunchOptions::usage();
    const std::set<std::string> flags = matches(help, std::regex("--[a-z][a-z-]*[a-z]"));
    const std::set<std::string> settings = matches(help, std::regex("-D[a-z][A-Za-z.]*[A-Za-z]"));
    ASSERT_GE(flags.size(), 13u) << help;
    ASSERT_GE(settings.size(), 9u) << help;
    for (const std::string& flag : flags) {
        const char* argv[] = {"music-toy", flag.c_str(), "1"};
        LaunchOptions o;
        std::string error;
        LaunchOptions::parse(3, argv, "/default", o, error);
        EXPECT_EQ(error.find("unknown option '" + flag + "'"), std::string::npos) << error;
    }
    // Every flag the parser compares against is in the help.
    for (const std::string& flag : matches(fileText(MT_SOURCE_DIR "/engine/platform/LaunchOptions.cpp"),
                                           std::regex("\"--[a-z][a-z-]*[a-z]\"")))
        EXPECT_TRUE(flags.count(flag.substr(1, flag.size() - 2))) << flag << " is parsed but not in --help";

    std::string manual = fileText(MT_SOURCE_DIR "/content/desktop/music-toy.1.in");
    manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
    const std::string readme = fileText(MT_SOURCE_DIR "/README.md");
    const std::string desktop = fileText(MT_SOURCE_DIR "/docs/desktop.md");
    const std::string hostBridge = fileText(MT_SOURCE_DIR "/docs/host-bridge.md");
    for (const std::string& flag : flags) {
        EXPECT_NE(readme.find("`" + flag), std::string::npos) << flag << " is not in the README's table";
        EXPECT_NE(desktop.find("`" + flag), std::string::npos) << flag << " is not in docs/desktop.md";
        EXPECT_NE(manual.find(flag), std::string::npos) << flag << " is not in the man page";
    }
    for (const std::string& setting : settings) {
        EXPECT_NE(manual.find(setting), std::string::npos) << setting << " is not in the man page";
        EXPECT_NE(hostBridge.find(setting.substr(2)), std::string::npos)
            << setting << " is not in docs/host-bridge.md";
    }
}

TEST(FingerIdsTest, SmallIdsReusedAfterRelease) {
    FingerIds ids;
    struct Step {
        char op; // d = down, u = up, f = find
        int64_t device, finger;
        int expected;
    } steps[] = {
        {'d', 7, 1000, 1}, {'d', 7, 2000, 2},  {'d', 9, 1000, 3}, // same finger number, other device
        {'d', 7, 1000, 1},                                        // a repeated down keeps its id
        {'u', 7, 1000, 1}, {'f', 7, 1000, -1}, {'f', 7, 2000, 2},
        {'d', 7, 5000, 1}, // the lowest free id again
        {'u', 1, 1, -1},   // never seen
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.op << " " << s.device << "/" << s.finger);
        int got = s.op == 'd'   ? ids.acquire(s.device, s.finger)
                  : s.op == 'u' ? ids.release(s.device, s.finger)
                                : ids.find(s.device, s.finger);
        EXPECT_EQ(got, s.expected);
        EXPECT_NE(got, FingerIds::kMouseId);
    }
}

} // namespace
