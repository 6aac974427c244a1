#pragma once
// XML property lists (the Apple plist format): array, dict, string, integer, real,
// true/false; data (base64) and date are kept as their text. A malformed document never
// crashes the reader: it gives an empty result and, on request, a one-line error.
#include "engine/base/Value.h"

#include <string>
#include <string_view>

namespace eng::plist {

// Nesting deeper than this is refused; real property lists stay far below it.
inline constexpr int kMaxDepth = 128;

// The root object of the document; Null when the document is malformed.
Value parse(std::string_view xml, std::string* error = nullptr);
// The root object when it is a dict (or array); an empty container otherwise, with an
// error naming the kind found.
ValueMap parseMap(std::string_view xml, std::string* error = nullptr);
ValueVector parseVector(std::string_view xml, std::string* error = nullptr);

// A complete XML property list for the value. Null values inside containers are left out
// (the format has no null); dict keys are written sorted so the output is stable.
std::string write(const Value& root);

} // namespace eng::plist
