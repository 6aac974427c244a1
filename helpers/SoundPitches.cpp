#include "helpers/SoundPitches.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <map>
#include <sstream>

namespace {

std::map<std::string, SoundPitch> loadTable() {
    std::map<std::string, SoundPitch> table;
    const std::string text = eng::FileUtils::getInstance().getStringFromFile("sound-pitches.txt");
    if (text.empty()) eng::warn("sound-pitches.txt is missing: MIDI notes play nothing");
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, kind;
        int note = -1;
        if (!(fields >> name >> kind >> note) || note < 0 || note > 127 ||
            (kind != "pitched" && kind != "kit"))
            continue;
        table[name] = {kind == "kit" ? SoundPitch::Kind::Kit : SoundPitch::Kind::Pitched, note};
    }
    return table;
}

} // namespace

SoundPitch soundPitch(const std::string& soundName) {
    static const std::map<std::string, SoundPitch> table = loadTable();
    auto it = table.find(soundName);
    // An unknown name yields a default SoundPitch.
    return it == table.end() ? SoundPitch{} : it->second;
}
