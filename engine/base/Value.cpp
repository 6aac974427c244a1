/*
 * Stores one of eight kinds in a variant and converts between them on request. The accessors
 * switch on getType(), which maps the variant's index to a kind, and return a neutral result where
 * no conversion exists. Containers sit behind owning pointers, so copying goes through
 * copyStorage() for a deep copy, while moving hands the pointer over and leaves the source null.
 * Narrowing from reals goes through one saturating helper.
 */
#include "engine/base/Value.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace eng {

namespace {

// Casting an out-of-range double to an integer is undefined, so the limits are tested first. For
// int, 3e9 gives 2147483647 and -2.7 gives -2; NaN has no nearest integer and gives 0.
template <class Int> Int saturate(double d) {
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    // The max of a 64-bit integer is not exactly representable; >= keeps the cast in range.
    if (d >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(d);
}

// The stream's default precision is six significant digits, so 1234567.0 becomes "1.23457e+06".
template <class T> std::string streamed(T v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// One static instance, so the reference given out by asValueVector() stays valid after the call.
const ValueVector& emptyVector() {
    static const ValueVector v;
    return v;
}

const ValueMap& emptyMap() {
    static const ValueMap m;
    return m;
}

} // namespace

Value::Value() = default;
Value::Value(bool v) : data_(v) {}
Value::Value(IntegerTag, int64_t v) : data_(v) {}
Value::Value(float v) : data_(v) {}
Value::Value(double v) : data_(v) {}
// A null pointer becomes an empty string, not a Null value; building std::string from null is
// undefined.
Value::Value(const char* v) : data_(std::string(v ? v : "")) {}
Value::Value(std::string v) : data_(std::move(v)) {}
Value::Value(ValueVector v) : data_(Box<ValueVector>{std::make_unique<ValueVector>(std::move(v))}) {}
Value::Value(ValueMap v) : data_(Box<ValueMap>{std::make_unique<ValueMap>(std::move(v))}) {}

// The boxes hold unique_ptr and cannot be copied by the variant itself, so both are cloned by
// hand; their elements copy recursively through Value's copy constructor.
Value::Storage Value::copyStorage(const Storage& s) {
    if (auto* v = std::get_if<Box<ValueVector>>(&s))
        return Box<ValueVector>{std::make_unique<ValueVector>(*v->p)};
    if (auto* m = std::get_if<Box<ValueMap>>(&s)) return Box<ValueMap>{std::make_unique<ValueMap>(*m->p)};
    return std::visit(
        [](const auto& x) -> Storage {
            using X = std::decay_t<decltype(x)>;
            // Boxes have already returned above. This branch is here because the visitor must
            // compile for every alternative, and x cannot be copied for these two.
            if constexpr (std::is_same_v<X, Box<ValueVector>> || std::is_same_v<X, Box<ValueMap>>) {
                return {};
            } else {
                return x;
            }
        },
        s);
}

Value::Value(const Value& other) : data_(copyStorage(other.data_)) {}
// A moved-from variant keeps its alternative, which for a container would be a box with a null
// pointer that asValueVector() would dereference. Resetting to monostate makes the source a plain
// Null.
Value::Value(Value&& other) noexcept : data_(std::move(other.data_)) {
    other.data_ = std::monostate{};
}

Value& Value::operator=(const Value& other) {
    if (this != &other) data_ = copyStorage(other.data_);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        data_ = std::move(other.data_);
        other.data_ = std::monostate{};
    }
    return *this;
}

Value::~Value() = default;

Value::Type Value::getType() const {
    // Indexed by the variant's position, so this list must keep the order of the alternatives in
    // Storage.
    static constexpr Type kinds[] = {Type::Null,   Type::Bool,   Type::Integer, Type::Float,
                                     Type::Double, Type::String, Type::Vector,  Type::Map};
    return kinds[data_.index()];
}

std::string Value::asString() const {
    switch (getType()) {
    case Type::Bool:
        return std::get<bool>(data_) ? "true" : "false";
    case Type::Integer:
        return std::to_string(std::get<int64_t>(data_));
    case Type::Float:
        return streamed(std::get<float>(data_));
    case Type::Double:
        return streamed(std::get<double>(data_));
    case Type::String:
        return std::get<std::string>(data_);
    default:
        return {};
    }
}

int64_t Value::asInt64() const {
    switch (getType()) {
    case Type::Bool:
        return std::get<bool>(data_) ? 1 : 0;
    case Type::Integer:
        return std::get<int64_t>(data_);
    case Type::Float:
        return saturate<int64_t>(std::get<float>(data_));
    case Type::Double:
        return saturate<int64_t>(std::get<double>(data_));
    case Type::String:
        // Parsing stops at the first character that does not fit: "12abc" gives 12, "1e3" gives 1
        // (asDouble() gives 1000), and text without a leading number gives 0.
        return std::strtoll(std::get<std::string>(data_).c_str(), nullptr, 10);
    default:
        return 0;
    }
}

// Reals saturate straight to int. The other kinds go through 64 bits and are clamped, so the text
// "3000000000" gives 2147483647.
int Value::asInt() const {
    if (isReal()) return saturate<int>(asDouble());
    int64_t v = asInt64();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

double Value::asDouble() const {
    switch (getType()) {
    case Type::Bool:
        return std::get<bool>(data_) ? 1.0 : 0.0;
    case Type::Integer:
        return static_cast<double>(std::get<int64_t>(data_));
    case Type::Float:
        return std::get<float>(data_);
    case Type::Double:
        return std::get<double>(data_);
    case Type::String:
        return std::strtod(std::get<std::string>(data_).c_str(), nullptr);
    default:
        return 0.0;
    }
}

float Value::asFloat() const {
    if (auto* f = std::get_if<float>(&data_)) return *f;
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (getType()) {
    case Type::Bool:
        return std::get<bool>(data_);
    case Type::Integer:
        return std::get<int64_t>(data_) != 0;
    case Type::Float:
    case Type::Double:
        return asDouble() != 0.0;
    case Type::String: {
        const auto& s = std::get<std::string>(data_);
        // The comparison is exact, so "0.0" and "False" both count as true.
        return !(s.empty() || s == "0" || s == "false");
    }
    default:
        return false;
    }
}

// The reference points into this value, or to the shared empty vector for other kinds; assigning
// to or destroying the value invalidates the former.
const ValueVector& Value::asValueVector() const {
    if (auto* v = std::get_if<Box<ValueVector>>(&data_)) return *v->p;
    return emptyVector();
}

const ValueMap& Value::asValueMap() const {
    if (auto* m = std::get_if<Box<ValueMap>>(&data_)) return *m->p;
    return emptyMap();
}

// Kinds must match before contents are compared, so Integer 1 differs from Double 1.0. Containers
// compare element by element through this same operator, and a NaN is unequal even to itself.
bool Value::operator==(const Value& other) const {
    if (getType() != other.getType()) return false;
    switch (getType()) {
    case Type::Null:
        return true;
    case Type::Vector:
        return asValueVector() == other.asValueVector();
    case Type::Map:
        return asValueMap() == other.asValueMap();
    case Type::Bool:
        return std::get<bool>(data_) == std::get<bool>(other.data_);
    case Type::Integer:
        return std::get<int64_t>(data_) == std::get<int64_t>(other.data_);
    case Type::Float:
        return std::get<float>(data_) == std::get<float>(other.data_);
    case Type::Double:
        return std::get<double>(data_) == std::get<double>(other.data_);
    case Type::String:
        return std::get<std::string>(data_) == std::get<std::string>(other.data_);
    }
    return false;
}

} // namespace eng
