#include "tools/sounds/Recipe.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

namespace sounds {

namespace {
// T comes from the fallback, so the default's type decides the conversion; string settings name it
// outright because a literal would deduce a char pointer. Only a missing key gives the fallback: a
// present one of the wrong type, null included, throws.
template <typename T> T field(const nlohmann::json& j, const char* key, T fallback) {
    return j.contains(key) ? j.at(key).get<T>() : fallback;
}
} // namespace

std::string noteName(int note) {
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names[note % 12] + std::to_string(note / 12 - 1);
}

Recipe loadRecipe(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read recipe " + path);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    Recipe r;
    r.soundfont = field<std::string>(j, "soundfont", "/usr/share/sounds/sf2/FluidR3_GM.sf2");
    r.sampleRate = field(j, "sampleRate", r.sampleRate);
    r.loudnessTarget = field(j, "loudnessTarget", r.loudnessTarget);
    r.peakCeilingDb = field(j, "peakCeilingDb", r.peakCeilingDb);
    r.quality = field(j, "quality", r.quality);
    std::set<std::string> seen;
    for (const auto& s : j.at("sounds")) {
        SoundRow row;
        try {
            row.name = s.at("name").get<std::string>();
            row.instrument = field<std::string>(s, "instrument", "");
            row.bank = field(s, "bank", 0);
            row.program = s.at("program").get<int>();
            row.note = s.at("note").get<int>();
            row.key = field(s, "key", row.key);
            row.velocity = field(s, "velocity", row.velocity);
            row.hold = field(s, "hold", row.hold);
            row.length = field(s, "length", row.length);
            row.gainDb = field(s, "gain", row.gainDb);
            row.maxLimitingDb = field(s, "limit", row.maxLimitingDb);
            row.brightnessHz = field(s, "brightness", row.brightnessHz);
            row.peakCeilingDb = field(s, "ceiling", r.peakCeilingDb);
            row.skip = field(s, "skip", row.skip);
            row.sustainDb = field(s, "sustain", row.sustainDb);
            row.bassCutDb = field(s, "bassCut", row.bassCutDb);
            row.harmonics = field(s, "harmonics", row.harmonics);
            if (s.contains("repeats"))
                for (const auto& h : s.at("repeats"))
                    row.repeats.push_back({h.at(0).get<double>(), h.at(1).get<int>()});
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(path + ": sound " + s.dump() + ": " + e.what());
        }
        // Names become file names: keep them to plain characters so no entry can write elsewhere.
        bool plain = !row.name.empty() &&
                     row.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
        if (!plain) throw std::runtime_error(path + ": bad sound name \"" + row.name + "\"");
        if (!seen.insert(row.name).second) throw std::runtime_error(path + ": duplicate sound " + row.name);
        if (row.note < 0 || row.note > 127 || row.key < -1 || row.key > 127 || row.velocity < 1 ||
            row.velocity > 127 || row.program < 0 || row.program > 127 || row.hold <= 0 || row.length <= 0 ||
            row.length > 4.0 || row.maxLimitingDb < 0 || row.maxLimitingDb > 12 || row.brightnessHz < 0 ||
            row.peakCeilingDb > -2 || row.skip < 0 || row.skip >= row.hold || row.sustainDb < 0 ||
            row.sustainDb > 24 || row.bassCutDb < 0 || row.bassCutDb > 24 || row.harmonics < 0 ||
            row.harmonics > 4 || (row.bank == 128 && row.harmonics > 0) ||
            std::any_of(row.repeats.begin(), row.repeats.end(),
                        [&](const SoundRow::Hit& h) {
                            return h.at <= 0 || h.at >= row.hold || h.velocity < 1 || h.velocity > 127;
                        }) ||
            !std::is_sorted(row.repeats.begin(), row.repeats.end(),
                            [](const SoundRow::Hit& a, const SoundRow::Hit& b) { return a.at < b.at; }))
            throw std::runtime_error(path + ": sound " + row.name + " has a value out of range");
        r.sounds.push_back(row);
    }
    return r;
}

} // namespace sounds
