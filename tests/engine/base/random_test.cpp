// The engine's distributions give the same numbers on every C++ library for a seed, stay in
// their ranges, and reach every value of a small range.
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

using namespace eng;

TEST(Random, ASeedGivesTheSameFirstValuesOnEveryBuild) {
    seedRandom(42);
    std::vector<int> ints;
    for (int i = 0; i < 3; ++i)
        ints.push_back(randomInt(1, 100));
    EXPECT_EQ(ints, (std::vector<int>{43, 68, 77}));
    seedRandom(42);
    std::vector<float> floats;
    for (int i = 0; i < 3; ++i)
        floats.push_back(randomMinus1To1());
    EXPECT_EQ(floats, (std::vector<float>{-0.250919819f, 0.593085885f, 0.90142858f}));
}

TEST(Random, ValuesStayInTheirRangesAndASmallRangeIsCovered) {
    seedRandom(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = randomInt(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        seen.insert(v);
        const float f = randomMinus1To1();
        ASSERT_GE(f, -1.0f);
        ASSERT_LT(f, 1.0f);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(randomInt(5, 5), 5);
    const int any = randomInt(INT_MIN, INT_MAX); // the whole range, without overflow
    (void)any;
}
