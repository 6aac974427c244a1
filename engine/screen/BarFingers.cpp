#include "engine/screen/BarFingers.h"

#include <algorithm>

namespace eng {

bool BarFingers::down(int id, const Letterbox& box, Vec2 screenPixel) {
    dropped_.erase(std::remove(dropped_.begin(), dropped_.end(), id), dropped_.end());
    if (lands(box, screenPixel)) return true;
    dropped_.push_back(id);
    return false;
}

bool BarFingers::moves(int id) const {
    return std::find(dropped_.begin(), dropped_.end(), id) == dropped_.end();
}

bool BarFingers::lifts(int id) {
    const auto it = std::find(dropped_.begin(), dropped_.end(), id);
    if (it == dropped_.end()) return true;
    dropped_.erase(it);
    return false;
}

} // namespace eng
