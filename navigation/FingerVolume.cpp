#include "navigation/FingerVolume.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace finger_volume {

namespace {
// A handful at most (the MIDI notes of one frame): a list beats a map.
std::vector<std::pair<int, float>>& volumes() {
    static std::vector<std::pair<int, float>> v;
    return v;
}
} // namespace

void set(int touchId, float volume) {
    clear(touchId);
    volumes().emplace_back(touchId, volume);
}

void clear(int touchId) {
    auto& v = volumes();
    v.erase(std::remove_if(v.begin(), v.end(), [touchId](const auto& e) { return e.first == touchId; }),
            v.end());
}

float of(int touchId) {
    for (const auto& [id, volume] : volumes())
        if (id == touchId) return volume;
    return 1.0f;
}

} // namespace finger_volume
