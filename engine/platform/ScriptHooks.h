#pragma once
// Script commands that belong to other parts of the program (the host bridge answers the
// grown-ups gate with "gate pass|fail|none"). A headless script line whose first word is a
// registered name calls its function with the remaining words on the main thread.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class ScriptHooks {
public:
    using Command = std::function<void(const std::vector<std::string>& args)>;

    // False (nothing registered) for an empty name, a built-in script word or a null function.
    // A second registration of the same name replaces the first.
    static bool registerCommand(const std::string& name, Command fn);
    static void unregisterCommand(const std::string& name);
    static bool hasCommand(const std::string& name);
    // False when no function is registered under name.
    static bool run(const std::string& name, const std::vector<std::string>& args);
    static void clear();

    // Words the script itself understands; they cannot be taken by a hook.
    static bool isBuiltIn(const std::string& name);
};

} // namespace eng
