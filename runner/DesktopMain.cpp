// The desktop program: the engine's program with the SDL window and sound card, and MIDI
// keyboards when RtMidi is in the build.
#include "runner/DesktopMain.h"

#include "engine/platform/ProgramMain.h"
#include "engine/platform/desktop/sdl/SdlLoopWake.h"
#include "engine/platform/desktop/sdl/SdlWindow.h"
#include "engine/platform/desktop/sdl/SdlWindowIdentity.h"
#include "runner/ResourceLocation.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/sdl/AlsaMessages.h"
#include "engine/audio/sdl/SdlAudioDevice.h"
#include "engine/platform/LaunchOptions.h"

#ifdef MT_HAVE_RTMIDI
#include "engine/midi/rtmidi/RtMidiInput.h"
#endif

#include <cstdio>
#include <memory>
#include <string>

int runDesktopProgram(int argc, char** argv) {
    eng::ProgramSetup setup;
    setup.defaultResourceDir = defaultResourceDir();
    setup.openWindow = &eng::openSdlWindow;
    setup.wakeWindow = &eng::wakeSdlLoop;
    setup.raiseWindow = &eng::raiseSdlWindow;
    setup.startWindowSystem = &eng::startSdlVideo;
    // The menu entry's name, its StartupWMClass (also the desktop file's id, which Wayland
    // matches) and the menu's icon: a task bar shows the toy as the entry it was started from.
    eng::setWindowIdentity({"Music Toy", MT_APP_ID, setup.defaultResourceDir + "/app-icon.png"});
    setup.openAudioDevice = [] {
        if (!eng::LaunchOptions::current().verbose) eng::audio::quietAlsaMessages();
        std::string error;
        if (!eng::AudioEngine::useDevice(std::make_unique<eng::audio::SdlAudioDevice>(),
                                         eng::AudioEngine::kDefaultPeriodFrames, &error))
            std::fprintf(stderr, "music-toy: no sound card (%s); playing silently\n", error.c_str());
    };
#ifdef MT_HAVE_RTMIDI
    setup.openMidiInput = [] { return std::make_unique<eng::midi::RtMidiInput>(); };
#endif
    return eng::runProgram(argc, argv, setup);
}
