// The headless script parser, and playing what it accepted to the end.
#include "engine/input/FrameInput.h"
#include "engine/platform/Script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > eng::Script::kMaxBytes) return -1; // the file reader refuses these unread
    std::string error;
    std::optional<eng::Script> script =
        eng::Script::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", error);
    if (!script) return 0;
    (void)script->checkCommands("fuzz", error);
    eng::ScriptPlayer player(std::move(*script));
    eng::FrameInput input;
    eng::ScriptPlayer::Due due;
    player.collect(eng::Script::kMaxTime + 1, nullptr, input, due);
    if (!player.exhausted()) std::abort(); // an accepted event later than the bound
    return 0;
}
