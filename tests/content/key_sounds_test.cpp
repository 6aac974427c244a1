// Every picture plays its own instrument: one table (content/key-sounds.json) names, for every key
// of every instrument screen, the instrument its picture shows and the sound rows it plays. The
// picture's instrument is also written beside the frame in the art manifest, so a redraw or a
// swapped recipe row makes the two disagree here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

const std::string kSource = MT_SOURCE_DIR;

json readJson(const std::string& path) {
    std::ifstream in(path);
    return in ? json::parse(in, nullptr, false) : json();
}

const json& table() {
    static const json j = readJson(kSource + "/content/key-sounds.json");
    return j;
}

// Frame name -> the instrument the manifest says it shows.
std::map<std::string, std::string> framesShow() {
    std::map<std::string, std::string> out;
    json manifest = readJson(kSource + "/content/art/sheets.json");
    for (const auto& sheet : manifest["sheets"])
        for (const auto& f : sheet["frames"])
            if (f.contains("shows")) out[f["name"]] = f["shows"];
    return out;
}

void collect(const json& node, std::map<std::string, const json*>& byName) {
    if (node.contains("name")) byName.emplace(node["name"].get<std::string>(), &node);
    if (node.contains("children"))
        for (const auto& c : node["children"])
            collect(c, byName);
}

// The General MIDI voice a recipe row renders: the programme, or for the kit the key it strikes.
bool voiceMatches(const json& row, const json& voice) {
    int bank = row.value("bank", 0);
    if (bank != voice["bank"].get<int>()) return false;
    return bank == 128 ? row["note"] == voice["note"] : row["program"] == voice["program"];
}

TEST(KeySounds, TableLoadsAndNamesEveryScreen) {
    ASSERT_TRUE(table().is_object()) << "content/key-sounds.json is missing or not JSON";
    std::set<std::string> scenes;
    for (const auto& s : table()["screens"])
        scenes.insert(s["scene"].get<std::string>());
    EXPECT_EQ(scenes,
              (std::set<std::string>{"XyloScene.csb", "DrumsScene.csb", "PianoScene.csb", "BrassScene.csb",
                                     "PercScene.csb", "ChimesScene.csb", "StringsScene.csb", "BellsScene.csb",
                                     "HarpScene.csb", "GuitarScene.csb", "SaxScene.csb"}));
}

// Per screen: the table lists exactly the key nodes of the scene file; each key's picture (and the
// unlit body drawn under a lit overlay) shows the table's instrument, by the art manifest.
TEST(KeySounds, EveryKeysPictureShowsTheInstrumentOfTheTable) {
    ASSERT_TRUE(table().is_object());
    const std::map<std::string, std::string> shows = framesShow();
    const json& instruments = table()["instruments"];
    for (const auto& screen : table()["screens"]) {
        const std::string file = screen["scene"];
        json scene = readJson(kSource + "/content/scenes/" + file);
        ASSERT_TRUE(scene.is_object()) << file;
        std::map<std::string, const json*> nodes;
        collect(scene.contains("root") ? scene["root"] : scene, nodes);

        std::regex keyName(screen["keyPrefix"].get<std::string>() + "[0-9]+");
        std::set<std::string> inScene, inTable;
        for (const auto& [name, node] : nodes)
            if (std::regex_match(name, keyName)) inScene.insert(name);
        for (const auto& key : screen["keys"]) {
            const std::string name = key["node"], instrument = key["shows"];
            inTable.insert(name);
            EXPECT_TRUE(instruments.contains(instrument))
                << file << " " << name << ": unknown " << instrument;
            std::vector<std::string> pictures = {name};
            if (key.contains("body")) pictures.push_back(key["body"]);
            for (const std::string& picture : pictures) {
                auto node = nodes.find(picture);
                ASSERT_TRUE(node != nodes.end()) << file << " has no node " << picture;
                const std::string frame = node->second->value("frame", "");
                auto shown = shows.find(frame);
                ASSERT_TRUE(shown != shows.end())
                    << file << " " << picture << ": the manifest does not say what " << frame << " shows";
                EXPECT_EQ(shown->second, instrument) << file << " " << picture << " (" << frame << ")";
            }
        }
        EXPECT_EQ(inTable, inScene) << file << ": the table's keys and the scene's keys differ";
    }
}

// Every sound row is played by exactly one key, and renders a voice of the instrument that key's
// picture shows. This is what fails when a recipe row is swapped back.
TEST(KeySounds, EverySoundRowIsTheVoiceOfItsKeysPicture) {
    ASSERT_TRUE(table().is_object());
    json recipe = readJson(kSource + "/content/sounds/recipe.json");
    ASSERT_TRUE(recipe.is_object());
    std::map<std::string, const json*> rows;
    for (const auto& row : recipe["sounds"])
        rows[row["name"]] = &row;

    std::map<std::string, std::string> playedBy;
    for (const auto& screen : table()["screens"])
        for (const auto& key : screen["keys"]) {
            const std::string where =
                screen["scene"].get<std::string>() + " " + key["node"].get<std::string>();
            const json& voices = table()["instruments"][key["shows"].get<std::string>()];
            for (const auto& sound : key["sounds"]) {
                const std::string name = sound;
                auto [at, fresh] = playedBy.emplace(name, where);
                EXPECT_TRUE(fresh) << name << " is played by " << at->second << " and " << where;
                auto row = rows.find(name);
                ASSERT_TRUE(row != rows.end())
                    << where << " plays " << name << ", which the recipe does not make";
                bool matches = false;
                for (const auto& voice : voices)
                    matches = matches || voiceMatches(*row->second, voice);
                EXPECT_TRUE(matches) << where << " shows a " << key["shows"] << " but " << name << " renders "
                                     << row->second->dump();
            }
        }
    for (const auto& [name, row] : rows)
        EXPECT_TRUE(playedBy.count(name)) << "no key plays " << name;
}

} // namespace
