#pragma once
// The headless script's answer to the grown-ups gate. A script line "gate pass|fail|none" is
// handed to the host activity's static setScriptedGateAnswer(String), which answers the gate
// that waits for it, or else the next gate shown ("none": the next gate is never answered).
#include <string>
#include <vector>

class ScriptedGate {
public:
    static constexpr const char* kCommand = "gate";

    // Registers the "gate" script command; called during the launch, before the script's
    // commands are checked. A second call changes nothing.
    static void install();

    // The command: one word, "pass", "fail" or "none". False, with a log line, for any other
    // arguments (nothing reaches the host) and when the host takes no scripted answers.
    static bool forward(const std::vector<std::string>& args);

private:
    // The host's half (JNI, or the page): false when it takes no scripted answers.
    static bool forwardToHost(const std::string& answer);
};
