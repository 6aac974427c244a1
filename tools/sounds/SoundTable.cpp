// sound-table RECIPE.json KEY_SOUNDS.json SOUND_DIR
// Prints, as Markdown, what every finished sound measures after decoding (the table of
// docs/content-sounds.md) and the loudest four-key chord of every screen, from the files alone.
#include "engine/audio/Mixer.h"
#include "engine/audio/OggDecoder.h"
#include "tools/sounds/ChordPeak.h"
#include "tools/sounds/Recipe.h"
#include "tools/sounds/SoundAnalysis.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDrumBank = 128;
constexpr size_t kChordKeys = 4;

struct Sound {
    std::vector<float> mono;
    int rate = 0;
};

Sound decode(const fs::path& dir, const std::string& name) {
    eng::audio::PcmData pcm;
    std::string error;
    if (!eng::audio::decodeOggFile((dir / (name + ".ogg")).string(), pcm, &error))
        throw std::runtime_error(name + ": " + error);
    return {sounds::toMono(pcm.samples, pcm.channels), pcm.sampleRate};
}

// What a row asks of the tool beyond the plain note, for the reader of the table.
std::string extras(const sounds::SoundRow& row, double recipeCeilingDb) {
    std::string out;
    char part[64];
    auto add = [&](const char* text) { out += (out.empty() ? "" : ", ") + std::string(text); };
    if (row.gainDb != 0) std::snprintf(part, sizeof part, "gain %+.1f dB", row.gainDb), add(part);
    if (row.brightnessHz > 0)
        std::snprintf(part, sizeof part, "brightness %.0f Hz", row.brightnessHz), add(part);
    if (row.peakCeilingDb != recipeCeilingDb)
        std::snprintf(part, sizeof part, "ceiling %g dBFS", row.peakCeilingDb), add(part);
    if (row.maxLimitingDb != 7.0)
        std::snprintf(part, sizeof part, "limit %.0f dB", row.maxLimitingDb), add(part);
    if (row.key >= 0) std::snprintf(part, sizeof part, "played on key %d", row.key), add(part);
    if (row.skip > 0) std::snprintf(part, sizeof part, "first %.2f s cut", row.skip), add(part);
    if (row.sustainDb > 0)
        std::snprintf(part, sizeof part, "decay slowed %.0f dB/s", row.sustainDb), add(part);
    if (row.harmonics > 0) std::snprintf(part, sizeof part, "harmonics %.2g", row.harmonics), add(part);
    if (row.bassCutDb > 0) std::snprintf(part, sizeof part, "bass cut %.0f dB", row.bassCutDb), add(part);
    if (!row.repeats.empty())
        std::snprintf(part, sizeof part, "%zu strikes", row.repeats.size() + 1), add(part);
    return out.empty() ? "–" : out;
}

void printSounds(const sounds::Recipe& recipe, const std::map<std::string, Sound>& decoded) {
    std::printf("| file | instrument | bank | GM programme | note | velocity | hold s | length s | pitch Hz "
                "| cents | centroid Hz | to −6 dB ms | to −20 dB s | peak dBFS | LUFS | >300 Hz LUFS "
                "| <200 Hz | recipe extras |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const sounds::SoundRow& row : recipe.sounds) {
        const Sound& s = decoded.at(row.name);
        const size_t onset = sounds::firstAbove(s.mono, sounds::fromDb(-40.0));
        const bool kit = row.bank == kDrumBank;
        std::string programme = kit ? "1 (standard kit)" : std::to_string(row.program + 1);
        char note[16], pitch[40] = "–", cents[16] = "–";
        if (kit) {
            std::snprintf(note, sizeof note, "kit %d", row.note);
        } else {
            std::snprintf(note, sizeof note, "%s (%d)", sounds::noteName(row.note).c_str(), row.note);
            const double want = sounds::midiToHz(row.note);
            const double hz = sounds::heldPitchHz(s.mono, s.rate, onset, want);
            std::snprintf(pitch, sizeof pitch, "%.2f", hz);
            std::snprintf(cents, sizeof cents, "%+.1f", sounds::centsBetween(hz, want));
        }
        std::printf(
            "| %s.ogg | %s | %d | %s | %s | %d | %.2g | %.2f | %s | %s | %.0f | %.0f | %.2f | %.1f | %.1f | "
            "%.1f | %.0f%% | %s |\n",
            row.name.c_str(), row.instrument.c_str(), row.bank, programme.c_str(), note, row.velocity,
            row.hold, double(s.mono.size()) / s.rate, pitch, cents,
            sounds::spectralCentroidHz(s.mono, s.rate, onset),
            1000 * sounds::riseSeconds(s.mono, s.rate, onset, 6.0),
            sounds::ringSeconds(s.mono, s.rate, onset, 20.0), sounds::toDb(sounds::peakOf(s.mono)),
            sounds::attackLoudness(s.mono, s.rate, onset), sounds::speakerLoudness(s.mono, s.rate, onset),
            100 * sounds::energyShareBelow(s.mono, s.rate, 200.0), extras(row, recipe.peakCeilingDb).c_str());
    }
}

// One row per set of sounds a screen plays at once (the sax has three, chosen by its buttons).
void printChords(const nlohmann::json& keySounds, const std::map<std::string, Sound>& decoded) {
    std::printf("| screen | set | keys | loudest chord | its peak dBFS | headroom to the limiter dB |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& screen : keySounds.at("screens")) {
        const auto& keys = screen.at("keys");
        const size_t sets = keys.at(0).at("sounds").size();
        for (size_t set = 0; set < sets; ++set) {
            std::vector<std::vector<float>> played;
            std::vector<std::string> names;
            for (const auto& key : keys) {
                names.push_back(key.at("sounds").at(set).get<std::string>());
                played.push_back(decoded.at(names.back()).mono);
            }
            const sounds::Chord chord = sounds::loudestChord(played, kChordKeys);
            std::string which;
            for (size_t k : chord.keys)
                which += (which.empty() ? "" : " + ") + names[k];
            std::printf("| %s | %zu | %zu | %s | %.1f | %.1f |\n",
                        screen.at("scene").get<std::string>().c_str(), set + 1, keys.size(), which.c_str(),
                        sounds::toDb(chord.peak),
                        sounds::toDb(eng::audio::kLimiterKnee) - sounds::toDb(chord.peak));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RECIPE.json KEY_SOUNDS.json SOUND_DIR\n", argv[0]);
        return 2;
    }
    try {
        const sounds::Recipe recipe = sounds::loadRecipe(argv[1]);
        std::ifstream in(argv[2]);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[2]);
        const nlohmann::json keySounds = nlohmann::json::parse(in);
        std::map<std::string, Sound> decoded;
        for (const sounds::SoundRow& row : recipe.sounds)
            decoded[row.name] = decode(argv[3], row.name);
        printSounds(recipe, decoded);
        std::printf("\n");
        printChords(keySounds, decoded);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sound-table: %s\n", e.what());
        return 1;
    }
    return 0;
}
