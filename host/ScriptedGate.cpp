#include "host/ScriptedGate.h"

#include "engine/base/Log.h"
#include "engine/platform/ScriptHooks.h"

namespace {
bool isAnswer(const std::string& word) {
    return word == "pass" || word == "fail" || word == "none";
}
} // namespace

void ScriptedGate::install() {
    eng::ScriptHooks::registerCommand(kCommand, [](const std::vector<std::string>& args) { forward(args); });
}

bool ScriptedGate::forward(const std::vector<std::string>& args) {
    if (args.size() != 1 || !isAnswer(args[0])) {
        std::string given;
        for (const std::string& a : args)
            given += (given.empty() ? "" : " ") + a;
        eng::warn("gate: wants pass, fail or none, not '%s'", given.c_str());
        return false;
    }
    return forwardToHost(args[0]);
}
