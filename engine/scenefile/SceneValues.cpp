/*
 * Checks single JSON values and converts them to the engine's plain types. Each reader tests the
 * JSON type before it converts, and on a mismatch records the place and what was expected in the
 * Context and returns false. The readers for pairs, scales and colours pass their elements on to
 * readNumber or readInt, with the element's index added to the place. checkKeys guards whole
 * objects instead, refusing members that the caller did not name.
 */
#include "engine/scenefile/SceneParse.h"

#include <cmath>

namespace eng::scenefile {

namespace {
// The words carry their article because they follow "got " in messages. The default covers the
// library's three number types.
const char* typeName(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::binary:
        return "binary data";
    case Json::value_t::discarded:
        return "nothing";
    default:
        return "a number";
    }
}
} // namespace

bool readNumber(Context& c, const Json& v, const std::string& place, float& out) {
    if (!v.is_number()) return c.fail(place, std::string("expected a number, got ") + typeName(v));
    double d = v.get<double>();
    // The range is tested as a double, before the narrowing to float; out keeps its old value on
    // failure.
    if (!std::isfinite(d) || std::fabs(d) > 1e9) return c.fail(place, "number out of range");
    out = float(d);
    return true;
}

bool readInt(Context& c, const Json& v, const std::string& place, int& out) {
    if (!v.is_number()) return c.fail(place, std::string("expected an integer, got ") + typeName(v));
    double d = v.get<double>();
    // Judged by value, not by spelling: 3.0 and 3e2 pass, 2.5 fails.
    if (!std::isfinite(d) || d != std::floor(d)) return c.fail(place, "expected an integer");
    // Must come before the cast, since converting a double outside int's range is undefined. The
    // bound is symmetric, so -2147483648 is refused too.
    if (std::fabs(d) > 2147483647.0) return c.fail(place, "integer out of range");
    out = int(d);
    return true;
}

bool readBool(Context& c, const Json& v, const std::string& place, bool& out) {
    if (!v.is_boolean()) return c.fail(place, std::string("expected true or false, got ") + typeName(v));
    out = v.get<bool>();
    return true;
}

bool readString(Context& c, const Json& v, const std::string& place, std::string& out) {
    if (!v.is_string()) return c.fail(place, std::string("expected a string, got ") + typeName(v));
    out = v.get<std::string>();
    return true;
}

bool readPair(Context& c, const Json& v, const std::string& place, const char* what, Vec2& out) {
    // A wrong shape is reported for the pair as a whole. A number beyond the range, as in [1,
    // 2e9], is reported at index 1, when out.x is already written.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return c.fail(place, std::string("expected [") + what + "]");
    return readNumber(c, v[0], index(place, 0), out.x) && readNumber(c, v[1], index(place, 1), out.y);
}

bool readScale(Context& c, const Json& v, const std::string& place, Vec2& out) {
    if (v.is_number()) {
        float s = 1;
        if (!readNumber(c, v, place, s)) return false;
        out = {s, s};
        return true;
    }
    // Repeats readPair's shape test so that the message can mention the single number as well.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return c.fail(place, "expected a number or [sx, sy]");
    return readPair(c, v, place, "sx, sy", out);
}

bool readColor(Context& c, const Json& v, const std::string& place, size_t count, Color4B& out) {
    const char* shape = count == 3 ? "expected [r, g, b]" : "expected [r, g, b, a]";
    if (!v.is_array() || v.size() != count) return c.fail(place, shape);
    // Room for four parts, so count must not exceed 4. With count 3 the alpha stays 255.
    uint8_t parts[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < count; ++i) {
        int x = 0;
        if (!readInt(c, v[i], index(place, i), x)) return false;
        if (x < 0 || x > 255) return c.fail(index(place, i), "expected 0 to 255");
        parts[i] = uint8_t(x);
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

bool checkKeys(Context& c, const Json& obj, const std::string& place,
               std::initializer_list<std::initializer_list<const char*>> allowed) {
    // obj must already be known to be an object, as key() throws on array elements. Several lists
    // let a caller join a shared set of keys with its own.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (auto list : allowed)
            for (const char* k : list)
                if (it.key() == k) known = true;
        if (!known) return c.fail(key(place, it.key().c_str()), "unknown key");
    }
    return true;
}

} // namespace eng::scenefile
