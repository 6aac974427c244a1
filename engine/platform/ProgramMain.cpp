#include "engine/platform/ProgramMain.h"

#include "engine/base/Log.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Program.h"
#include "engine/platform/Script.h"
#include "engine/platform/desktop/DesktopPlatform.h"
#include "engine/platform/headless/HeadlessPlatform.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace eng {

int runProgram(int argc, const char* const* argv, const ProgramSetup& setup) {
    LaunchOptions options;
    std::string message;
    switch (LaunchOptions::parse(argc, argv, setup.defaultResourceDir, options, message)) {
    case LaunchOptions::Parse::Help:
        std::fputs(LaunchOptions::usage(), stdout);
        return 0;
    case LaunchOptions::Parse::Version:
        std::printf("%s\n", LaunchOptions::version());
        return 0;
    case LaunchOptions::Parse::Error:
        return failRun(2, message + " (see --help)");
    case LaunchOptions::Parse::Run:
        break;
    }
    setLogVerbose(options.verbose);
    if (!options.headless && !setup.openWindow) return failRun(2, "this build has no window; use --headless");
    // A wrong --resources would otherwise run silently without pictures or sound.
    if (options.resourceDir != setup.defaultResourceDir &&
        !LaunchOptions::isResourceRoot(options.resourceDir, message))
        return failRun(2, message);

    std::optional<ScriptPlayer> player;
    if (!options.scriptPath.empty()) {
        std::optional<Script> script = Script::load(options.scriptPath, message);
        if (!script) return failRun(2, message);
        player.emplace(std::move(*script));
    }
    if (!options.screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.screenshotDir, ec);
        if (ec)
            return failRun(2, "cannot create the screenshot directory " + options.screenshotDir + ": " +
                                  ec.message());
    }
    return options.headless ? runHeadless(options, std::move(player), setup)
                            : runDesktop(options, std::move(player), setup);
}

} // namespace eng
