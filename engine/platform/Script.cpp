#include "engine/platform/Script.h"

#include "engine/events/Scancode.h"
#include "engine/input/FrameInput.h"
#include "engine/platform/ScriptHooks.h"
#include "engine/render/GLView.h"
#include "engine/screen/Letterbox.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace eng {

namespace {

// The pieces are views into the caller's text and last only as long as it does, so parse() copies
// whatever an event keeps.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Trailing blanks leave start at the end of the line; without this test they would add an
        // empty word.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A plain decimal: [+][-]digits[.digits][e[+-]digits], at least one digit before the exponent.
// Written out rather than std::from_chars, which some C++ libraries lack for doubles; strtod of
// the checked text rounds as from_chars does, and a number that rounds to zero or beyond the
// largest double is refused, as from_chars refuses it.
bool number(std::string_view text, double& out) {
    size_t i = 0;
    if (i < text.size() && text[i] == '+') ++i; // the "+" that a time may carry
    const size_t start = i;
    if (i < text.size() && text[i] == '-') ++i;
    bool nonZero = false;
    auto digits = [&](bool mantissa) {
        const size_t from = i;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            nonZero = nonZero || (mantissa && text[i] != '0');
        return i - from;
    };
    size_t mantissa = digits(true);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits(true);
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits(false) == 0) return false;
    }
    if (i != text.size()) return false;
    out = std::strtod(std::string(text.substr(start)).c_str(), nullptr);
    return std::isfinite(out) && (out != 0 || !nonZero);
}

// out is written before the range test: with max 1000000, "1000001" returns false but leaves
// 1000001 in out. Use out only after true.
bool wholeNumber(std::string_view text, int& out, int max) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0 && out <= max;
}

// "play-2" passes; "Play" and "2play" do not, so a hook registered under such a name cannot be
// reached from a script line.
bool commandWord(std::string_view w) {
    if (w.empty() || !std::islower(static_cast<unsigned char>(w[0]))) return false;
    return std::all_of(w.begin(), w.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
               c == '_' || c == '-';
    });
}

// Shot names become file names inside the screenshot directory: no separators, no "..".
bool fileName(std::string_view w) {
    // An inner ".." as in "a..b" passes, since without a separator it is just part of one name.
    if (w.empty() || w.size() > 100 || w[0] == '.') return false;
    return std::all_of(w.begin(), w.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

// Limits the magnitude of X and Y, in design units and in pixels alike, before they are narrowed
// to float.
constexpr double kMaxCoordinate = 1e6;
// The finger id message in parse() spells this number out, so change both together.
constexpr int kMaxId = 1000000;

} // namespace

// The time, the held fingers and keys and the 'end' flag carry over from line to line. Text
// without events gives an empty script, not an error, and fingers or keys still held at the end of
// the text are accepted.
std::optional<Script> Script::parse(std::string_view text, const std::string& source, std::string& error) {
    Script script;
    std::set<int> down;
    std::set<int> keysDown; // physical keys held by keydown lines
    double time = 0;
    bool ended = false;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Without a final newline, pos must go past text.size(), or the loop condition would stay
        // true forever.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // The comment is cut first and takes any '\r' behind it along; the next line handles '\r'
        // on lines without a comment. There is no quoting, so no argument can contain '#'.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string_view> w = words(line);
        if (w.empty()) continue;

        auto fail = [&](const std::string& what) {
            error = source + ":" + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        // Tested after blank lines are skipped, so comments and empty lines may still follow
        // 'end'.
        if (ended) return fail("nothing may follow 'end'");

        size_t i = 0;
        if (w[0] == "at") {
            double t = 0;
            if (w.size() < 2 || !number(w[1], t) || t < 0 || t > kMaxTime)
                return fail("'at' wants a time in seconds (0 to " + std::to_string(int(kMaxTime)) + ")");
            // Equal times are fine, earlier ones are not: collect() stops at the first event that
            // is not yet due, so an earlier event behind it would be held back.
            if (t < time) return fail("time " + std::string(w[1]) + " is earlier than the line before");
            if (w.size() < 3) return fail("'at " + std::string(w[1]) + "' has no event after it");
            // Kept for the lines that follow: after "at 2 down 1 0 0", a bare "up 1 0 0" also
            // happens at 2.
            time = t;
            i = 2;
        }
        std::string_view cmd = w[i];
        std::vector<std::string_view> args(w.begin() + long(i) + 1, w.end());
        ScriptEvent e;
        e.time = time;
        e.line = lineNo;
        std::string c(cmd);

        if (cmd == "down" || cmd == "move" || cmd == "up") {
            e.kind = cmd == "down"   ? ScriptEvent::Kind::Down
                     : cmd == "move" ? ScriptEvent::Kind::Move
                                     : ScriptEvent::Kind::Up;
            // "down 1 40 60" has three arguments and "down 1 px 40 60" four, so with px both
            // coordinates sit one place further along.
            bool px = args.size() >= 2 && args[1] == "px";
            if (args.size() != (px ? 4u : 3u)) return fail("'" + c + "' wants ID X Y (or ID px X Y)");
            if (!wholeNumber(args[0], e.id, kMaxId))
                return fail("finger id '" + std::string(args[0]) +
                            "' is not a whole number from 0 to 1000000");
            double x = 0, y = 0;
            if (!number(args[px ? 2 : 1], x) || !number(args[px ? 3 : 2], y) ||
                std::fabs(x) > kMaxCoordinate || std::fabs(y) > kMaxCoordinate)
                return fail("'" + c + "' wants two numbers for X and Y");
            e.point = Vec2(float(x), float(y));
            e.pixels = px;
            e.hasPoint = true;
            // A finger must be down before it moves, lifts or is cancelled; after up or cancel its
            // id may go down again.
            bool isDown = down.count(e.id) != 0;
            if (e.kind == ScriptEvent::Kind::Down && isDown)
                return fail("finger " + std::to_string(e.id) + " is already down");
            if (e.kind != ScriptEvent::Kind::Down && !isDown)
                return fail("finger " + std::to_string(e.id) + " is not down");
            if (e.kind == ScriptEvent::Kind::Down) down.insert(e.id);
            if (e.kind == ScriptEvent::Kind::Up) down.erase(e.id);
        } else if (cmd == "cancel") {
            e.kind = ScriptEvent::Kind::Cancel;
            if (args.size() != 1 || !wholeNumber(args[0], e.id, kMaxId))
                return fail("'cancel' wants a finger id");
            if (!down.count(e.id)) return fail("finger " + std::to_string(e.id) + " is not down");
            down.erase(e.id);
        } else if (cmd == "key") {
            // A key line stands for a press and a release together, so it holds nothing and
            // keysDown is not consulted.
            e.kind = ScriptEvent::Kind::Key;
            if (args.size() == 1 && (args[0] == "back" || args[0] == "escape"))
                e.key = 6;
            else if (args.size() != 1 || !wholeNumber(args[0], e.key, 100000))
                return fail("'key' wants a key code (a number, or 'back')");
        } else if (cmd == "keydown" || cmd == "keyup") {
            // A physical key held like a finger: press, then release.
            e.kind = cmd == "keydown" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
            // The size test comes first, so args[0] is read only when it exists; the assignment
            // inside the condition stores the code that is then compared with kNone.
            if (args.size() != 1 || (e.scancode = scancode::fromName(args[0])) == scancode::kNone)
                return fail("'" + c + "' wants a key name (a letter, a digit, space, semicolon, ...)");
            e.key = int(scancode::keyCodeOf(e.scancode));
            // Held keys are tracked by scancode, not by the name written, so two names for one
            // scancode would count as the same key.
            bool isDown = keysDown.count(e.scancode) != 0;
            if (e.kind == ScriptEvent::Kind::KeyDown && isDown)
                return fail("key '" + std::string(args[0]) + "' is already down");
            if (e.kind == ScriptEvent::Kind::KeyUp && !isDown)
                return fail("key '" + std::string(args[0]) + "' is not down");
            if (e.kind == ScriptEvent::Kind::KeyDown)
                keysDown.insert(e.scancode);
            else
                keysDown.erase(e.scancode);
        } else if (cmd == "shot") {
            e.kind = ScriptEvent::Kind::Shot;
            if (args.size() != 1 || !fileName(args[0]))
                return fail(
                    "'shot' wants one file name (letters, digits, '_', '-', '.'; not starting with '.')");
            e.name = std::string(args[0]);
        } else if (cmd == "end") {
            e.kind = ScriptEvent::Kind::End;
            if (!args.empty()) return fail("'end' takes nothing after it");
            ended = true;
        } else if (cmd == "gate") {
            // Becomes an ordinary command event, but its argument is checked here, while other
            // commands leave theirs to the hook.
            e.kind = ScriptEvent::Kind::Command;
            if (args.size() != 1 || (args[0] != "pass" && args[0] != "fail" && args[0] != "none"))
                return fail("'gate' wants pass, fail or none");
            e.name = "gate";
            e.args.emplace_back(args[0]);
        } else if (commandWord(cmd) && cmd != "at") {
            // Excluding "at" catches "at 1 at 2 ...", where the second "at" has the shape of a
            // command name. Hooks are not looked up here, so a script can be parsed before they
            // are registered.
            e.kind = ScriptEvent::Kind::Command;
            e.name = c;
            for (std::string_view a : args)
                e.args.emplace_back(a);
        } else {
            return fail("unknown command '" + c + "'");
        }
        script.events.push_back(std::move(e));
    }
    return script;
}

std::optional<Script> Script::load(const std::string& path, std::string& error) {
    // Errors about the file itself point at its first line, as editors and the tests read them.
    auto fail = [&](int line, const std::string& what) {
        error = path + ":" + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    // The file type is checked before opening, because opening a pipe for reading can block until
    // a writer appears. stat() follows symbolic links, so a link to a regular file is accepted.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return fail(1, std::string("cannot read the script: ") + std::strerror(errno));
    // A directory, a pipe or a device (/dev/zero) is no script.
    if (!S_ISREG(st.st_mode)) return fail(1, "the script is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(1, "cannot read the script");
    // At most one byte more than allowed, even if the file grew since stat().
    std::string text(kMaxBytes + 1, '\0');
    // Asking for more than the file holds sets the stream's fail state, which is expected here;
    // gcount() tells how much arrived.
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    if (text.size() > kMaxBytes)
        return fail(int(std::count(text.begin(), text.end() - 1, '\n')) + 1,
                    "the script is longer than " + std::to_string(kMaxBytes >> 20) + " MB");
    return parse(text, path, error);
}

bool Script::checkCommands(const std::string& source, std::string& error) const {
    for (const ScriptEvent& e : events) {
        if (e.kind != ScriptEvent::Kind::Command || ScriptHooks::hasCommand(e.name)) continue;
        error = source + ":" + std::to_string(e.line) + ": unknown command '" + e.name + "'" +
                (e.name == "gate" ? " (nothing in this program answers the grown-ups gate)" : "");
        return false;
    }
    return true;
}

Vec2 ScriptPlayer::place(const ScriptEvent& e, const GLView* view, const Letterbox* screen) const {
    // Without a view there is nothing to convert with, so even a px point passes through
    // unchanged.
    if (!e.pixels || !view) return e.point;
    return view->windowToDesign(screen ? screen->toView(e.point) : e.point);
}

std::optional<Vec2> ScriptPlayer::screenPixel(const ScriptEvent& e, const GLView* view,
                                              const Letterbox* screen) const {
    if (!screen) return std::nullopt;
    if (e.pixels) return e.point;
    if (!view) return std::nullopt;
    const Vec2 inView = view->designToWindow().apply(e.point);
    return Vec2(inView.x + float(screen->x), inView.y + float(screen->y));
}

void ScriptPlayer::collect(double now, const GLView* view, FrameInput& input, Due& due,
                           const Letterbox* screen) {
    // A little slack, so "at 0.5" fires on frame 30 although 30 / 60 is not exact in binary.
    const double limit = now + 1e-9;
    while (next_ < script_.events.size() && script_.events[next_].time <= limit) {
        const ScriptEvent& e = script_.events[next_++];
        auto remember = [&](Vec2 p) {
            for (auto& [id, where] : lastPlace_)
                if (id == e.id) {
                    where = p;
                    return;
                }
            lastPlace_.emplace_back(e.id, p);
        };
        auto last = [&]() {
            for (auto& [id, where] : lastPlace_)
                if (id == e.id) return where;
            return Vec2();
        };
        switch (e.kind) {
        case ScriptEvent::Kind::Down: {
            // A finger in a bar is dropped with its moves and lift, as the window drops it.
            const std::optional<Vec2> at = screenPixel(e, view, screen);
            if (at && !bars_.down(e.id, *screen, *at)) break;
            remember(place(e, view, screen));
            input.touches.down(e.id, place(e, view, screen));
            break;
        }
        case ScriptEvent::Kind::Move:
            if (!bars_.moves(e.id)) break;
            remember(place(e, view, screen));
            input.touches.move(e.id, place(e, view, screen));
            break;
        case ScriptEvent::Kind::Up:
            if (!bars_.lifts(e.id)) break;
            remember(place(e, view, screen));
            input.touches.up(e.id, place(e, view, screen));
            break;
        case ScriptEvent::Kind::Cancel:
            if (!bars_.lifts(e.id)) break;
            input.touches.cancel(e.id, last());
            break;
        case ScriptEvent::Kind::Key:
            input.keys.push_back({KeyCode(e.key), true});
            input.keys.push_back({KeyCode(e.key), false});
            break;
        case ScriptEvent::Kind::KeyDown:
        case ScriptEvent::Kind::KeyUp:
            input.keys.push_back({KeyCode(e.key), e.kind == ScriptEvent::Kind::KeyDown, e.scancode});
            break;
        case ScriptEvent::Kind::Shot:
            due.shots.push_back(&e);
            break;
        case ScriptEvent::Kind::Command:
            due.commands.push_back(&e);
            break;
        case ScriptEvent::Kind::End:
            due.end = true;
            break;
        }
    }
}

} // namespace eng
