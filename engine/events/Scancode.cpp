/*
 * Maps key names to scancodes and scancodes to key codes, as stateless lookups where whatever is
 * not recognised falls to kNone or KEY_OTHER.
 */
#include "engine/events/Scancode.h"

#include <utility>

namespace eng::scancode {

// Matching is case-sensitive, so "A" and "Return" both give kNone. Letters and digits are
// computed: "c" is 4 + 2 = 6 and "7" is 30 + 6 = 36. Zero needs its own test because its code, 39,
// comes after nine's 38.
int fromName(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') return letter(c);
        if (c == '0') return k0;
        if (c >= '1' && c <= '9') return k1 + (c - '1');
    }
    static constexpr std::pair<std::string_view, int> kNamed[] = {
        {"return", kReturn},
        {"enter", kReturn},
        {"escape", kEscape},
        {"backspace", kBackspace},
        {"tab", kTab},
        {"space", kSpace},
        {"minus", kMinus},
        {"equals", kEquals},
        {"leftbracket", kLeftBracket},
        {"rightbracket", kRightBracket},
        {"backslash", kBackslash},
        {"semicolon", kSemicolon},
        {"apostrophe", kApostrophe},
        {"grave", kGrave},
        {"comma", kComma},
        {"period", kPeriod},
        {"slash", kSlash},
    };
    for (const auto& [word, code] : kNamed)
        if (word == name) return code;
    return kNone;
}

KeyCode keyCodeOf(int scancode) {
    switch (scancode) {
    case kEscape:
    case kBackspace:
        return KeyCode::KEY_BACK;
    case kSpace:
        return KeyCode::KEY_SPACE;
    case kReturn:
        return KeyCode::KEY_ENTER;
    default:
        return KeyCode::KEY_OTHER;
    }
}

} // namespace eng::scancode
