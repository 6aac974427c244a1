#include "navigation/MidiKeyMap.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <tuple>

namespace midi_key_map {

namespace {

using Kind = SoundPitch::Kind;

// General MIDI drum numbers by what the piece is.
const std::initializer_list<int> kDrumKinds[] = {
    {35, 36},                                 // bass drums
    {37, 38, 39, 40},                         // snares (side stick, clap)
    {41, 43, 45, 47, 48, 50},                 // toms, low to high
    {42, 44, 46, 49, 51, 52, 53, 55, 57, 59}, // hi-hats and cymbals
    {54},                                     // tambourine
    {56},                                     // cowbell
    {58},                                     // vibraslap
    {60, 61},                                 // bongos
    {62, 63, 64},                             // congas
    {65, 66},                                 // timbales
    {67, 68},                                 // agogos
    {69, 70},                                 // cabasa, maracas
    {71, 72},                                 // whistles
    {73, 74},                                 // guiros
    {75, 76, 77},                             // claves, wood blocks
    {78, 79},                                 // cuicas
    {80, 81},                                 // triangles
};

int kindOf(int drum) {
    for (int k = 0; k < int(std::size(kDrumKinds)); ++k)
        for (int n : kDrumKinds[k])
            if (n == drum) return k;
    return -1;
}

// The pitched key nearest to note; ties go to the lower note, then the lower index.
int nearestPitched(const std::vector<SoundPitch>& keys, int note) {
    int best = -1, bestDistance = INT_MAX;
    for (int i = 0; i < int(keys.size()); ++i) {
        if (keys[size_t(i)].kind != Kind::Pitched) continue;
        int distance = std::abs(keys[size_t(i)].note - note);
        if (distance < bestDistance ||
            (distance == bestDistance && keys[size_t(i)].note < keys[size_t(best)].note)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int drumKeyFor(const std::vector<SoundPitch>& keys, int note) {
    std::vector<int> pieces;
    for (int i = 0; i < int(keys.size()); ++i)
        if (keys[size_t(i)].kind == Kind::Kit) pieces.push_back(i);
    if (pieces.empty()) return -1;
    for (int i : pieces)
        if (keys[size_t(i)].note == note) return i;
    // Same kind: the piece nearest in drum number (a low tom note goes to the lowest tom).
    const int kind = kindOf(note);
    int best = -1, bestDistance = INT_MAX;
    for (int i : pieces) {
        if (kind < 0 || kindOf(keys[size_t(i)].note) != kind) continue;
        int distance = std::abs(keys[size_t(i)].note - note);
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    if (best >= 0) return best;
    // Neighbouring notes play different pieces.
    return pieces[size_t(note) % pieces.size()];
}

} // namespace

int foldIntoRange(const std::vector<SoundPitch>& keys, int note) {
    int low = INT_MAX, high = INT_MIN;
    for (const SoundPitch& k : keys)
        if (k.kind == Kind::Pitched) low = std::min(low, k.note), high = std::max(high, k.note);
    if (low > high || (note >= low && note <= high)) return note;
    // Of the note's octaves near the range, the one nearest to a key; on a tie, the one nearer to
    // the note played (a range narrower than an octave can leave two).
    int best = note, bestDistance = INT_MAX;
    for (int shifted = note % 12; shifted <= 127; shifted += 12) {
        if (shifted < low - 11 || shifted > high + 11) continue;
        int k = nearestPitched(keys, shifted);
        int distance = std::abs(keys[size_t(k)].note - shifted);
        if (distance < bestDistance ||
            (distance == bestDistance && std::abs(shifted - note) < std::abs(best - note))) {
            best = shifted;
            bestDistance = distance;
        }
    }
    return best;
}

int keyFor(const std::vector<SoundPitch>& keys, int note, int channel) {
    bool pitched =
        std::any_of(keys.begin(), keys.end(), [](const SoundPitch& k) { return k.kind == Kind::Pitched; });
    if (!pitched || channel == kDrumChannel) {
        int piece = drumKeyFor(keys, note);
        if (piece >= 0 || !pitched) return piece;
    }
    // The same note name first (an E plays an E, even where the instrument has only a few notes
    // far apart), then the nearest octave of it, then the lower one.
    const int folded = foldIntoRange(keys, note);
    int best = -1;
    auto rank = [folded](int key) {
        int d = std::abs(key - folded) % 12;
        return std::tuple(std::min(d, 12 - d), std::abs(key - folded), key);
    };
    for (int i = 0; i < int(keys.size()); ++i)
        if (keys[size_t(i)].kind == Kind::Pitched &&
            (best < 0 || rank(keys[size_t(i)].note) < rank(keys[size_t(best)].note)))
            best = i;
    return best;
}

} // namespace midi_key_map
