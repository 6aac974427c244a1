#pragma once
// The engine's one shared random generator (32-bit Mersenne twister), seedable for tests.
#include <random>

namespace eng {

std::mt19937& randomEngine();
void seedRandom(uint32_t seed);
// Uniform integer in [lo, hi], both included.
int randomInt(int lo, int hi);
// Uniform in [-1, 1].
float randomMinus1To1();

} // namespace eng
