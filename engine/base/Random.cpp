#include "engine/base/Random.h"

namespace eng {

std::mt19937& randomEngine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

void seedRandom(uint32_t seed) {
    randomEngine().seed(seed);
}

int randomInt(int lo, int hi) {
    // Rejection of the generator's top partial range keeps every value equally likely.
    const uint64_t range = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    const uint64_t outputs = uint64_t(1) << 32;
    const uint64_t limit = outputs - outputs % range;
    uint64_t x;
    do {
        x = randomEngine()();
    } while (x >= limit);
    return int(int64_t(lo) + int64_t(x % range));
}

float randomMinus1To1() {
    // 24 bits: every value is a float exactly, so no rounding step differs between builds.
    const uint32_t bits = uint32_t(randomEngine()()) >> 8;
    return -1.0f + 2.0f * (float(bits) * (1.0f / 16777216.0f));
}

} // namespace eng
