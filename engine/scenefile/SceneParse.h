#pragma once
// Shared by the scene-file readers: the first error with its place, and typed value readers.
// Every reader returns false after recording an error; the caller stops at once.
#include "engine/math/Geometry.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>

namespace eng {

class ActionTimeline;
class Node;

namespace scenefile {

using Json = nlohmann::json;

struct Context {
    std::string file;
    std::string error;

    bool fail(const std::string& place, const std::string& message) {
        if (error.empty()) error = file + ": " + (place.empty() ? "" : place + ": ") + message;
        return false;
    }
};

inline std::string key(const std::string& place, const char* k) {
    return place.empty() ? std::string(k) : place + "." + k;
}
inline std::string index(const std::string& place, size_t i) {
    return place + "[" + std::to_string(i) + "]";
}

bool readNumber(Context& c, const Json& v, const std::string& place, float& out);
bool readInt(Context& c, const Json& v, const std::string& place, int& out);
bool readBool(Context& c, const Json& v, const std::string& place, bool& out);
bool readString(Context& c, const Json& v, const std::string& place, std::string& out);
// [a, b] of numbers; what names the pair in messages ("x, y", "w, h").
bool readPair(Context& c, const Json& v, const std::string& place, const char* what, Vec2& out);
// A number (both axes) or [sx, sy].
bool readScale(Context& c, const Json& v, const std::string& place, Vec2& out);
// [r, g, b] or [r, g, b, a] of integers 0..255 (count says which).
bool readColor(Context& c, const Json& v, const std::string& place, size_t count, Color4B& out);
// The object has only keys from the allowed lists.
bool checkKeys(Context& c, const Json& obj, const std::string& place,
               std::initializer_list<std::initializer_list<const char*>> allowed);

// Builds the tree below "root"; null after an error.
Node* buildNode(Context& c, const Json& v, const std::string& place, int depth);
// Reads the "timeline" object into t.
bool readTimeline(Context& c, const Json& v, const std::string& place, ActionTimeline& t);

} // namespace scenefile
} // namespace eng
