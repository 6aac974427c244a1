#pragma once
// A dynamically typed value: what property lists and settings hold. Conversions between
// kinds never fail; a value of the wrong kind converts to the nearest sensible thing
// (numbers and booleans to their text, text to the number it starts with, anything else
// to zero, false or an empty container).
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Float, Double, String, Vector, Map };

    Value();
    Value(bool v);
    // Integers are kept in 64 bits so that long ids (store ids, byte counts) survive intact.
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T v) : Value(IntegerTag{}, static_cast<int64_t>(v)) {}
    Value(float v);
    Value(double v);
    Value(const char* v);
    Value(std::string v);
    Value(ValueVector v);
    Value(ValueMap v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type getType() const;
    bool isNull() const { return getType() == Type::Null; }
    bool isBool() const { return getType() == Type::Bool; }
    bool isInteger() const { return getType() == Type::Integer; }
    bool isReal() const { return getType() == Type::Float || getType() == Type::Double; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return getType() == Type::String; }
    bool isVector() const { return getType() == Type::Vector; }
    bool isMap() const { return getType() == Type::Map; }

    // Integers in decimal, reals as a default formatted output stream writes them,
    // booleans "true"/"false", null and containers "".
    std::string asString() const;
    // Text converts from its leading number (as atoi/strtod would); reals truncate
    // toward zero and saturate at the limits of the target type.
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    // Text is false when it is "", "0" or "false"; numbers are false when zero.
    bool asBool() const;
    // A value of another kind gives an empty container.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

    bool operator==(const Value& other) const;

private:
    struct IntegerTag {};
    Value(IntegerTag, int64_t v);

    // Containers hold Values, so they live behind a pointer with deep-copy semantics.
    template <class T> struct Box { std::unique_ptr<T> p; };
    using Storage = std::variant<std::monostate, bool, int64_t, float, double, std::string, Box<ValueVector>,
                                 Box<ValueMap>>;
    static Storage copyStorage(const Storage& s);
    Storage data_;
};

} // namespace eng
