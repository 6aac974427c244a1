/*
 * One generator, seeded from the system on first use, feeds both draws, so reseeding it restarts
 * their shared sequence.
 */
#include "engine/base/Random.h"

namespace eng {

std::mt19937& randomEngine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

void seedRandom(uint32_t seed) {
    randomEngine().seed(seed);
}

// lo must not exceed hi.
int randomInt(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(randomEngine());
}

float randomMinus1To1() {
    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(randomEngine());
}

} // namespace eng
