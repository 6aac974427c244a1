// make-sounds RECIPE.json OUTPUT_DIR
// Renders every sound of the recipe from its SoundFont, shapes it for touch play, encodes it as
// Ogg Vorbis into OUTPUT_DIR and prints what each finished file measures after decoding.
#include "engine/audio/OggDecoder.h"
#include "tools/sounds/Recipe.h"
#include "tools/sounds/Renderer.h"
#include "tools/sounds/Shaping.h"
#include "tools/sounds/SoundAnalysis.h"
#include "tools/sounds/VorbisWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr double kPeakLimitDb = -1.0; // what the finished, decoded file must respect
constexpr int kDrumBank = 128;

struct Measured {
    double seconds, onsetMs, peakDb, loudness, speaker, centroid, pitchHz;
};

Measured measure(const eng::audio::PcmData& pcm, bool pitched, double noteHz) {
    std::vector<float> x = sounds::toMono(pcm.samples, pcm.channels);
    int rate = pcm.sampleRate;
    size_t onset = sounds::firstAbove(x, sounds::fromDb(-40.0));
    Measured m{};
    m.seconds = pcm.seconds();
    m.onsetMs = 1000.0 * double(onset) / rate;
    m.peakDb = sounds::toDb(sounds::peakOf(x));
    m.loudness = sounds::attackLoudness(x, rate, onset);
    m.speaker = sounds::speakerLoudness(x, rate, onset);
    m.centroid = sounds::spectralCentroidHz(x, rate, onset);
    if (pitched) m.pitchHz = sounds::heldPitchHz(x, rate, onset, noteHz);
    return m;
}

// Pitch of a raw rendering's held part.
double rawPitch(const std::vector<float>& raw, int rate, double noteHz) {
    size_t onset = sounds::firstAbove(raw, sounds::peakOf(raw) * sounds::fromDb(-50.0));
    return sounds::heldPitchHz(raw, rate, onset, noteHz);
}

// Renders a note in tune: SoundFont samples are often a few cents off (some by a third of a
// semitone), so the note is measured over its held part (a blown note's swooping attack would
// mislead) and rendered again with the pitch wheel set to cancel that.
std::vector<float> renderInTune(sounds::Renderer& renderer, const sounds::SoundRow& row, int rate,
                                double& bend) {
    bend = 0;
    std::vector<float> raw = renderer.render(row, row.length + 1.0);
    if (row.bank == kDrumBank) return raw;
    for (int pass = 0; pass < 3; ++pass) {
        double hz = rawPitch(raw, rate, sounds::midiToHz(row.note));
        if (hz <= 0) throw std::runtime_error(row.name + ": no pitch found");
        double cents = 1200 * std::log2(hz / sounds::midiToHz(row.note));
        if (std::fabs(bend - cents) > 60)
            throw std::runtime_error(row.name + ": sounds " + std::to_string(int(cents)) +
                                     " cents from its note; choose another programme or note");
        if (std::fabs(cents) < 1.0) break;
        bend -= cents;
        raw = renderer.render(row, row.length + 1.0, bend);
    }
    return raw;
}

// Renders, shapes and encodes one sound; lowers the gain and tries again if lossy coding pushed a
// peak over the limit.
Measured makeOne(sounds::Renderer& renderer, const sounds::Recipe& recipe, const sounds::SoundRow& row,
                 const fs::path& outDir, double& limitedDb, double& overtones, double& bend) {
    std::vector<float> raw = renderInTune(renderer, row, recipe.sampleRate, bend);
    if (row.skip > 0) sounds::skipStart(raw, recipe.sampleRate, row.skip);
    if (row.sustainDb > 0) sounds::slowDecay(raw, recipe.sampleRate, row.sustainDb);
    // Split halfway between the note and its octave: the fundamental alone is rectified.
    if (row.harmonics > 0)
        raw = sounds::withOvertones(raw, recipe.sampleRate, row.harmonics, 1.5 * sounds::midiToHz(row.note));
    if (row.bassCutDb > 0) raw = sounds::withBassCut(raw, recipe.sampleRate, row.bassCutDb);
    if (row.brightnessHz > 0) sounds::matchBrightness(raw, recipe.sampleRate, row.brightnessHz);
    sounds::ShapeSettings settings;
    settings.sampleRate = recipe.sampleRate;
    settings.loudnessTarget = recipe.loudnessTarget;
    settings.peakCeilingDb = row.peakCeilingDb;
    settings.maxSeconds = row.length;
    settings.maxLimitingDb = row.maxLimitingDb;
    fs::path target = outDir / (row.name + ".ogg");
    fs::path partial = outDir / (row.name + ".ogg.part");
    // A failed or abandoned attempt must not leave a half-made file behind.
    struct RemoveOnExit {
        const fs::path& path;
        ~RemoveOnExit() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } cleanup{partial};
    double trim = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        sounds::ShapeResult shaped = sounds::shapeSound(raw, settings, row.gainDb - trim);
        if (shaped.samples.empty()) throw std::runtime_error(row.name + ": the note rendered as silence");
        limitedDb = shaped.limitedDb;
        overtones = shaped.overtones;
        sounds::writeOggVorbis(partial.string(), shaped.samples, recipe.sampleRate, recipe.quality);
        eng::audio::PcmData pcm;
        std::string error;
        if (!eng::audio::decodeOggFile(partial.string(), pcm, &error)) throw std::runtime_error(error);
        Measured m = measure(pcm, row.bank != kDrumBank, sounds::midiToHz(row.note));
        if (m.peakDb <= kPeakLimitDb - 0.1) {
            fs::rename(partial, target);
            return m;
        }
        trim += m.peakDb - (kPeakLimitDb - 0.3);
    }
    throw std::runtime_error(row.name + ": peak stays above the limit after encoding");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RECIPE.json OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    try {
        sounds::Recipe recipe = sounds::loadRecipe(argv[1]);
        fs::path outDir = argv[2];
        fs::create_directories(outDir);
        sounds::Renderer renderer(recipe.soundfont, recipe.sampleRate);
        std::printf("%-10s %-22s %4s %5s %6s %7s %7s %7s %6s %6s %6s %6s %9s %6s %6s\n", "file", "instrument",
                    "note", "secs", "onset", "peak", "loud", ">300Hz", "overt", "centr", "limit", "bend",
                    "pitch", "cents", "kB");
        uintmax_t totalBytes = 0;
        double quietest = 1e9, loudest = -1e9;
        for (const sounds::SoundRow& row : recipe.sounds) {
            double limited = 0, overtones = 0, bend = 0;
            Measured m = makeOne(renderer, recipe, row, outDir, limited, overtones, bend);
            uintmax_t bytes = fs::file_size(outDir / (row.name + ".ogg"));
            totalBytes += bytes;
            quietest = std::min(quietest, m.loudness);
            loudest = std::max(loudest, m.loudness);
            const std::string note = sounds::noteName(row.note);
            double cents = m.pitchHz > 0 ? 1200 * std::log2(m.pitchHz / sounds::midiToHz(row.note)) : 0;
            std::printf(
                "%-10s %-22s %4s %5.2f %6.2f %7.2f %7.2f %7.2f %6.2f %6.0f %6.2f %6.1f %9.2f %6.1f %6.1f\n",
                row.name.c_str(), row.instrument.c_str(), row.bank == kDrumBank ? "kit" : note.c_str(),
                m.seconds, m.onsetMs, m.peakDb, m.loudness, m.speaker, overtones, m.centroid, limited, bend,
                m.pitchHz, cents, double(bytes) / 1024);
        }
        std::printf("%zu sounds, %.1f kB, loudness %.1f .. %.1f\n", recipe.sounds.size(),
                    double(totalBytes) / 1024, quietest, loudest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sounds: %s\n", e.what());
        return 1;
    }
    return 0;
}
