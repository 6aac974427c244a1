#pragma once
// Timed input for headless (and scripted windowed) runs. One event per line:
//   [at SECONDS] down|move|up ID [px] X Y     cancel ID     key CODE     keydown|keyup NAME
//   shot NAME
//   gate pass|fail|none     end     NAME ARGS... (a command registered in ScriptHooks)
// "#" starts a comment. Without "at" a line keeps the previous line's time. Coordinates are in
// design space, or window pixels after "px". See docs/headless.md.
#include "engine/math/Geometry.h"
#include "engine/screen/BarFingers.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GLView;
class FrameInput;
struct Letterbox;

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Cancel, Key, KeyDown, KeyUp, Shot, Command, End };
    Kind kind = Kind::End;
    double time = 0;
    int line = 0;
    int id = 0; // touches
    Vec2 point; // touches: design space, or window pixels when pixels is set
    bool pixels = false;
    bool hasPoint = false; // cancel carries none: the finger's last place is used
    int key = 0;
    int scancode = 0;              // keydown, keyup: the physical key
    std::string name;              // shot file name or command name
    std::vector<std::string> args; // command arguments
};

struct Script {
    // Bounds that keep a script finite: no event later than an hour in, no file over 1 MB.
    static constexpr double kMaxTime = 3600;
    static constexpr size_t kMaxBytes = size_t(1) << 20;

    std::vector<ScriptEvent> events; // in file order; times never decrease

    // Null on the first bad line, with "SOURCE:LINE: what is wrong" in error.
    static std::optional<Script> parse(std::string_view text, const std::string& sourceName,
                                       std::string& error);
    // Only a regular file of at most kMaxBytes is read.
    static std::optional<Script> load(const std::string& path, std::string& error);
    // Every command line must name a registered script hook; false with the first that does not.
    bool checkCommands(const std::string& sourceName, std::string& error) const;
};

// Hands a script's events to the frames whose time has reached them.
class ScriptPlayer {
public:
    explicit ScriptPlayer(Script script) : script_(std::move(script)) {}

    struct Due {
        std::vector<const ScriptEvent*> commands; // run before the frame's update, in order
        std::vector<const ScriptEvent*> shots;    // taken after the frame is drawn
        bool end = false;                         // an "end" line was reached
    };
    // Moves every event with time <= now into the frame: touches and keys into input (pixel
    // points are screen pixels, converted through the view's place on the screen, when given,
    // and the view), the rest into due.
    void collect(double now, const GLView* view, FrameInput& input, Due& due,
                 const Letterbox* screen = nullptr);
    bool exhausted() const { return next_ >= script_.events.size(); }
    const Script& script() const { return script_; }

private:
    Vec2 place(const ScriptEvent& e, const GLView* view, const Letterbox* screen) const;
    // The event's screen pixel, for the bars' rule (BarFingers); nullopt without a screen.
    std::optional<Vec2> screenPixel(const ScriptEvent& e, const GLView* view, const Letterbox* screen) const;
    Script script_;
    BarFingers bars_;
    size_t next_ = 0;
    std::vector<std::pair<int, Vec2>> lastPlace_;
};

} // namespace eng
