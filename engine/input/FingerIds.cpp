#include "engine/input/FingerIds.h"

#include <algorithm>

namespace eng {

int FingerIds::find(int64_t device, int64_t finger) const {
    for (const Held& h : held_)
        if (h.device == device && h.finger == finger) return h.id;
    return -1;
}

int FingerIds::acquire(int64_t device, int64_t finger) {
    if (int known = find(device, finger); known >= 0) return known;
    int id = 1;
    while (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.id == id; }))
        ++id;
    held_.push_back({device, finger, id});
    return id;
}

int FingerIds::release(int64_t device, int64_t finger) {
    auto it = std::find_if(held_.begin(), held_.end(),
                           [&](const Held& h) { return h.device == device && h.finger == finger; });
    if (it == held_.end()) return -1;
    int id = it->id;
    held_.erase(it);
    return id;
}

} // namespace eng
