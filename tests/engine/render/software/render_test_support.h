#pragma once
// Shared bits of the renderer tests: solid and patterned textures, a scene on the director,
// and pixel comparison with a small tolerance for rounding.
#include "engine/math/Geometry.h"
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace rendertest {

// Opaque texels, listed row by row from the top.
inline eng::Texture2D* texture(int w, int h, std::initializer_list<eng::Color4B> texels) {
    std::vector<uint8_t> px;
    for (const eng::Color4B& c : texels) {
        px.push_back(uint8_t(c.r * c.a / 255));
        px.push_back(uint8_t(c.g * c.a / 255));
        px.push_back(uint8_t(c.b * c.a / 255));
        px.push_back(c.a);
    }
    return eng::Texture2D::createWithPixels(w, h, std::move(px));
}

inline eng::Texture2D* solid(int w, int h, eng::Color4B c) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i)
        px.insert(px.end(),
                  {uint8_t(c.r * c.a / 255), uint8_t(c.g * c.a / 255), uint8_t(c.b * c.a / 255), c.a});
    return eng::Texture2D::createWithPixels(w, h, std::move(px));
}

inline ::testing::AssertionResult near(eng::Color4B actual, eng::Color4B expected, int tolerance = 2) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
               << int(actual.a) << ") wanted (" << int(expected.r) << "," << int(expected.g) << ","
               << int(expected.b) << "," << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

constexpr eng::Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

} // namespace rendertest
