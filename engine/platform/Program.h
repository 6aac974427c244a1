#pragma once
// One run of the toy, frame by frame: the launch, then one call per frame (input taken, the
// toy's update and draw, the present) that says what the next frame needs, and the teardown.
// Nothing here waits or loops: the platform's driver does, its own way.
#include "engine/input/FrameInput.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Script.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace eng {

class Application;
class Director;
class GLView;
class Renderer;
class SoftwareRenderer;

// Says why a run ends (on stderr, as "music-toy: ...") and gives its exit code back.
int failRun(int code, const std::string& message);

class Program {
public:
    struct Next {
        enum class Kind {
            Frame,  // the next frame is due an interval after this one
            Rest,   // nothing changes for restSeconds: sleep until input or then (rested())
            Hidden, // nobody can see the toy: wait for the window's events, a frame comes later
            End,    // the run is over: finish()
        };
        Kind kind = Kind::Frame;
        double interval = kHeadlessFrameSeconds; // the director's frame interval
        double restSeconds = 0;
        bool resumed = false; // back from the background: pacing starts again from now
    };

    // The flags are checked (runProgram); the script, if any, loaded.
    Program(const LaunchOptions& options, std::optional<ScriptPlayer> player, Platform& platform);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Launches the application, opens the window and shows the first frame. 0 when the run
    // goes on; otherwise the exit code, the reason printed.
    int start();
    // One frame.
    Next step();
    // Between frames, for drivers that wait on the window: blocks up to the time for its
    // events; true when anything came.
    bool waitForInput(int milliseconds);
    // Hands over what came (touches, keys, queued functions) at once, still between frames;
    // false when it needs a frame instead (the window closed, resized, hid or showed).
    bool handleInputBetweenFrames();
    // The time slept through a rest goes to the timers; the next frame takes a frame's step.
    void rested(double seconds, double interval);
    // Tears the run down; the exit code.
    int finish();

private:
    bool takeWindowChanges();
    void drawLookingForInput();
    void lookForInput();
    void openMidiWhenWanted();
    void present();
    void takeShots(const Letterbox& shown);
    void tearDown();

    LaunchOptions options_;
    std::optional<ScriptPlayer> player_;
    Platform& platform_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<SoftwareRenderer> renderer_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<MidiInput> midi_;
    Director* director_ = nullptr;
    GLView* view_ = nullptr;
    Renderer* drawing_ = nullptr; // the renderer the director draws with
    FrameInput input_;
    ScriptPlayer::Due due_;
    Letterbox screen_;
    bool recording_ = false;
    bool midiWanted_ = true;
    bool inBackground_ = false;
    bool torn_ = false;     // the engine was torn down
    bool finished_ = false; // and the window closed
    bool looking_ = false;  // only while the step itself draws and presents the frame
    std::chrono::steady_clock::time_point lastLook_{};
    int64_t frame_ = 0;
    int framesAfterScript_ = 0;
    int exitCode_ = 0;
};

} // namespace eng
