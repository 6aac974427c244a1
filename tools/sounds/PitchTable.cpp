// sound-pitches RECIPE OUT: writes what each sound of the recipe plays, one line per sound:
// "name pitched NOTE" for a tuned note, "name kit NOTE" for a piece of the percussion kit (the
// note is then its General MIDI drum number). The toy reads it to play keys from a MIDI keyboard.
#include "tools/sounds/Recipe.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sound-pitches RECIPE.json OUT.txt\n");
        return 2;
    }
    try {
        const sounds::Recipe recipe = sounds::loadRecipe(argv[1]);
        std::ostringstream table;
        table << "# made by sound-pitches from " << std::filesystem::path(argv[1]).filename().string()
              << ": name, pitched or kit, MIDI note\n";
        for (const sounds::SoundRow& row : recipe.sounds)
            table << row.name << (row.bank == 128 ? " kit " : " pitched ") << row.note << "\n";
        // Written whole to a side file and moved into place, so a failed run leaves no half table.
        const std::string temp = std::string(argv[2]) + ".part";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << table.str();
            if (!out.flush()) throw std::runtime_error("cannot write " + temp);
        }
        std::filesystem::rename(temp, argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sound-pitches: %s\n", e.what());
        return 1;
    }
    return 0;
}
