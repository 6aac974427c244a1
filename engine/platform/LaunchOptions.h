#pragma once
// How the program was started (command-line flags of the desktop runner). The runner fills
// current() before the application launches, so the toy's start-up can read, for example,
// the screen to open directly.
#include "engine/math/Geometry.h"

#include <cstdint>
#include <string>

namespace eng {

struct LaunchOptions {
    // The largest --size: the renderer's frame and screenshots must stay a sensible size.
    static constexpr int64_t kMaxFrameSide = 4096;
    static constexpr int64_t kMaxFramePixels = int64_t(4096) * 2304;

    Size frameSize{1136, 640};
    bool headless = false;
    std::string scriptPath;
    std::string screenshotDir;  // where "shot NAME" writes NAME.png; empty: the working directory
    std::string audioOutPath;   // WAV recording of the mix; empty: none
    std::string resourceDir;    // the resource root
    std::string sceneName;      // open this screen directly; empty: the normal start
    int64_t frames = -1;        // headless: stop after this many frames; -1: no limit
    bool midi = false;          // headless: read MIDI inputs, frames paced to the wall clock
    int64_t pictureDensity = 0; // pictures of this density (1 or 2); 0: the one for the screen

    static LaunchOptions& current();

    enum class Parse { Run, Help, Error };
    // Reads argv[1..]; resourceDir starts as defaultResourceDir. On Error, message says why.
    static Parse parse(int argc, const char* const* argv, const std::string& defaultResourceDir,
                       LaunchOptions& out, std::string& message);
    static const char* usage();
    // A resource root holds the pictures and scene files in res/ and the sounds in sounds_ogg/;
    // false with the reason otherwise.
    static bool isResourceRoot(const std::string& dir, std::string& message);
};

} // namespace eng
