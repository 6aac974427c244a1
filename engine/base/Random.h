#pragma once
// The engine's one shared random generator (32-bit Mersenne twister), seedable for tests.
// The distributions are the engine's own, not the C++ library's: libstdc++ and libc++ (the
// library of the phone and web builds) turn the same generator output into different numbers,
// and a seeded session must draw the same particles on every build.
#include <cstdint>
#include <random>

namespace eng {

std::mt19937& randomEngine();
void seedRandom(uint32_t seed);
// Uniform integer in [lo, hi], both included; lo <= hi.
int randomInt(int lo, int hi);
// Uniform in [-1, 1).
float randomMinus1To1();

} // namespace eng
