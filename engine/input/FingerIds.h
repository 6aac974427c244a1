#pragma once
// Small, stable touch ids for the fingers a touchscreen reports under large device ids: the
// first finger down is 1, the next 2, ...; a lifted finger's id goes to the next new finger.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class FingerIds {
public:
    // The mouse acts as one more finger under an id no finger gets.
    static constexpr int kMouseId = 0;
    // Fingers made by held computer keys (this + the key's scancode) and by held MIDI notes
    // (this + channel * 128 + note): far above any touchscreen or script finger id.
    static constexpr int kKeyboardFirstId = 2'000'000;
    static constexpr int kMidiFirstId = 3'000'000;

    // The id of a finger now touching; the lowest free id for a new finger.
    int acquire(int64_t device, int64_t finger);
    // -1 when the finger is not known (its down was missed).
    int find(int64_t device, int64_t finger) const;
    // Returns the released id, or -1 when the finger was not known.
    int release(int64_t device, int64_t finger);
    void clear() { held_.clear(); }
    size_t size() const { return held_.size(); }

private:
    struct Held {
        int64_t device, finger;
        int id;
    };
    std::vector<Held> held_;
};

} // namespace eng
