/*
 * Holds the process-wide table from command names to functions that Script::checkCommands()
 * queries and run() calls from. Nothing here locks, so all use has to stay on one thread.
 */
#include "engine/platform/ScriptHooks.h"

#include <array>
#include <map>

namespace eng {

namespace {
std::map<std::string, ScriptHooks::Command>& commands() {
    // Built on first use, so registering from another file's static initializer does not depend on
    // initialization order.
    static std::map<std::string, ScriptHooks::Command> c;
    return c;
}
} // namespace

bool ScriptHooks::isBuiltIn(const std::string& name) {
    // "gate" is not listed, because its script line is answered by a function from this table.
    static const std::array<const char*, 8> words = {"at",     "down", "move", "up",
                                                     "cancel", "key",  "shot", "end"};
    for (const char* w : words)
        if (name == w) return true;
    return false;
}

bool ScriptHooks::registerCommand(const std::string& name, Command fn) {
    if (name.empty() || !fn || isBuiltIn(name)) return false;
    commands()[name] = std::move(fn);
    return true;
}

void ScriptHooks::unregisterCommand(const std::string& name) {
    commands().erase(name);
}

bool ScriptHooks::hasCommand(const std::string& name) {
    return commands().count(name) != 0;
}

bool ScriptHooks::run(const std::string& name, const std::vector<std::string>& args) {
    auto it = commands().find(name);
    if (it == commands().end()) return false;
    Command fn = it->second; // a copy: the command may unregister itself
    fn(args);
    return true;
}

void ScriptHooks::clear() {
    commands().clear();
}

} // namespace eng
