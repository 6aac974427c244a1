#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

namespace {

struct Conversion {
    const char* what;
    Value value;
    std::string text;
    int integer;
    double real;
    bool boolean;
};

TEST(Value, ConvertsBetweenKinds) {
    const Conversion cases[] = {
        {"null", Value(), "", 0, 0.0, false},
        {"true", Value(true), "true", 1, 1.0, true},
        {"false", Value(false), "false", 0, 0.0, false},
        {"int", Value(3), "3", 3, 3.0, true},
        {"negative int", Value(-5), "-5", -5, -5.0, true},
        {"zero", Value(0), "0", 0, 0.0, false},
        {"id beyond 32 bits keeps all digits", Value(int64_t{1234567890123}), "1234567890123", INT_MAX,
         1234567890123.0, true},
        {"double, six significant digits", Value(3.14159265), "3.14159", 3, 3.14159265, true},
        {"double without trailing zeros", Value(2.5), "2.5", 2, 2.5, true},
        {"whole double", Value(4.0), "4", 4, 4.0, true},
        {"large double in exponent form", Value(1.5e20), "1.5e+20", INT_MAX, 1.5e20, true},
        {"negative double truncates", Value(-2.7), "-2.7", -2, -2.7, true},
        {"float", Value(0.1f), "0.1", 0, static_cast<double>(0.1f), true},
        {"numeric text", Value("42"), "42", 42, 42.0, true},
        {"text with a leading number", Value("7 apples"), "7 apples", 7, 7.0, true},
        {"real text", Value("2.5"), "2.5", 2, 2.5, true},
        {"plain text", Value("abc"), "abc", 0, 0.0, true},
        {"text false", Value("false"), "false", 0, 0.0, false},
        {"text 0", Value("0"), "0", 0, 0.0, false},
        {"empty text", Value(""), "", 0, 0.0, false},
        {"array", Value(ValueVector{Value(1)}), "", 0, 0.0, false},
        {"dict", Value(ValueMap{{"a", Value(1)}}), "", 0, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.asString(), c.text);
        EXPECT_EQ(c.value.asInt(), c.integer);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.real);
        EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.real));
        EXPECT_EQ(c.value.asBool(), c.boolean);
    }
}

TEST(Value, OutOfRangeRealsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(Value(1e300).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e300).asInt(), INT_MIN);
    EXPECT_EQ(Value(1e300).asInt64(), INT64_MAX);
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    EXPECT_EQ(Value(int64_t{-1} << 40).asInt(), INT_MIN);
}

TEST(Value, ContainersAreDeepCopiedAndWrongKindsGiveEmptyOnes) {
    ValueMap inner{{"name", Value("Bells")}, {"keys", Value(ValueVector{Value(1), Value(2)})}};
    Value original(ValueMap{{"scene", Value(inner)}});
    Value copy = original;
    ASSERT_TRUE(copy.isMap());
    EXPECT_EQ(copy, original);

    ValueMap changed = copy.asValueMap();
    changed["scene"] = Value("other");
    copy = Value(changed);
    EXPECT_NE(copy, original);
    EXPECT_EQ(original.asValueMap().at("scene").asValueMap().at("name").asString(), "Bells");
    EXPECT_EQ(original.asValueMap().at("scene").asValueMap().at("keys").asValueVector().size(), 2u);

    Value moved = std::move(copy);
    EXPECT_TRUE(moved.isMap());
    EXPECT_TRUE(copy.isNull()); // NOLINT(bugprone-use-after-move): moved-from state is defined

    EXPECT_TRUE(Value("x").asValueMap().empty());
    EXPECT_TRUE(Value(3).asValueVector().empty());
    EXPECT_TRUE(original.asValueVector().empty());
}

TEST(Value, ReportsItsKind) {
    EXPECT_TRUE(Value().isNull());
    EXPECT_TRUE(Value(true).isBool());
    EXPECT_TRUE(Value(7u).isInteger());
    EXPECT_TRUE(Value(7L).isNumber());
    EXPECT_TRUE(Value(1.0f).isReal());
    EXPECT_EQ(Value(1.0f).getType(), Value::Type::Float);
    EXPECT_EQ(Value(1.0).getType(), Value::Type::Double);
    EXPECT_TRUE(Value(std::string("s")).isString());
    EXPECT_TRUE(Value(ValueVector{}).isVector());
    EXPECT_TRUE(Value(ValueMap{}).isMap());
    // Equal numbers of different kinds are different values.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
}

} // namespace
