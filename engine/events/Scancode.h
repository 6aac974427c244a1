#pragma once
// Physical key positions, numbered as USB keyboards number them (the same numbers SDL uses), so a
// key means the same place on every layout: the key right of Caps Lock is "a" on QWERTY, AZERTY
// and Dvorak keyboards alike.
#include "engine/events/Event.h"

#include <string_view>

namespace eng::scancode {

inline constexpr int kNone = 0;
inline constexpr int kA = 4;  // a..z follow in alphabetical order
inline constexpr int k1 = 30; // 1..9 follow, then 0
inline constexpr int k0 = 39;
inline constexpr int kReturn = 40;
inline constexpr int kEscape = 41;
inline constexpr int kBackspace = 42;
inline constexpr int kTab = 43;
inline constexpr int kSpace = 44;
inline constexpr int kMinus = 45;
inline constexpr int kEquals = 46;
inline constexpr int kLeftBracket = 47;
inline constexpr int kRightBracket = 48;
inline constexpr int kBackslash = 49;
inline constexpr int kSemicolon = 51;
inline constexpr int kApostrophe = 52;
inline constexpr int kGrave = 53;
inline constexpr int kComma = 54;
inline constexpr int kPeriod = 55;
inline constexpr int kSlash = 56;
inline constexpr int kCount = 512;

constexpr int letter(char c) {
    return kA + (c - 'a');
}

// "a", "7", "space", "semicolon", ... as in docs/headless.md; kNone for an unknown name.
int fromName(std::string_view name);
// The toy's key code for a physical key: Escape and Backspace are the back key.
KeyCode keyCodeOf(int scancode);

} // namespace eng::scancode
