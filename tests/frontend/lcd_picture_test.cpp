// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The LCD expansion against formulas of its own: whole blocks at integer scales, and the
// Windows skin's 192 x 128 as its end-to-end test reads the window (two window columns for each
// even LCD column, one for each odd one), on an irregular picture so that a column or row taken
// from a neighbour shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "frontend/capture/lcd_picture.h"

namespace {

bool patternLit(uint32_t column, uint32_t row) {
    return ((column * 7 + row * 3) ^ (column * row) ^ (column >> 3)) % 3 == 0;
}

struct Pattern {
    uint8_t bytes[lcdBytes] = {};
    Pattern() {
        for (uint32_t row = 0; row < lcdHeight; ++row)
            for (uint32_t column = 0; column < lcdWidth; ++column)
                if (patternLit(column, row))
                    bytes[row * 16 + column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
    }
};

struct ExpansionCase {
    const char* name;
    uint32_t width, height;
    // The LCD pixel that target pixel (x, y) shows.
    std::function<std::pair<uint32_t, uint32_t>(uint32_t, uint32_t)> source;
};

std::pair<uint32_t, uint32_t> windowsStretch(uint32_t x, uint32_t y) {
    return {x / 3 * 2 + (x % 3 == 2 ? 1 : 0), y / 2};
}

const ExpansionCase expansionCases[] = {
    {"scale1", 128, 64,
     [](uint32_t x, uint32_t y) {
         return std::pair{x, y};
     }},
    {"scale2", 256, 128,
     [](uint32_t x, uint32_t y) {
         return std::pair{x / 2, y / 2};
     }},
    {"scale3", 384, 192,
     [](uint32_t x, uint32_t y) {
         return std::pair{x / 3, y / 3};
     }},
    {"windows192x128", 192, 128, windowsStretch},
};

void PrintTo(const ExpansionCase& target, std::ostream* out) { *out << target.name; }

class LcdExpansion : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(LcdExpansion, PixelsShowTheirLcdPixelInTheGivenColours) {
    const ExpansionCase& c = GetParam();
    const Pattern picture;
    const uint32_t lit = 0xFF10E020, dark = 0xFF203040, untouched = 0x5A5A5A5A;
    const size_t stride = c.width + 5;
    std::vector<uint32_t> pixels(stride * c.height, untouched);
    expandLcdPicture(picture.bytes, c.width, c.height, pixels.data(), stride, lit, dark);
    for (uint32_t y = 0; y < c.height; ++y) {
        for (uint32_t x = 0; x < c.width; ++x) {
            const auto [column, row] = c.source(x, y);
            ASSERT_EQ(pixels[y * stride + x], patternLit(column, row) ? lit : dark)
                << "(" << x << ", " << y << ")";
        }
        for (size_t x = c.width; x < stride; ++x) ASSERT_EQ(pixels[y * stride + x], untouched);
    }
}

TEST_P(LcdExpansion, BitsShowTheirLcdPixelAndEndEachRowClear) {
    const ExpansionCase& c = GetParam();
    const Pattern picture;
    const size_t rowBytes = (c.width + 7) / 8 + 1;
    std::vector<uint8_t> rows(rowBytes * c.height, 0xFF);
    expandLcdBits(picture.bytes, c.width, c.height, rows.data(), rowBytes);
    for (uint32_t y = 0; y < c.height; ++y) {
        for (uint32_t x = 0; x < rowBytes * 8; ++x) {
            const bool set = rows[y * rowBytes + x / 8] & (0x80 >> (x % 8));
            if (x >= c.width) {
                ASSERT_FALSE(set) << "bit " << x << " of row " << y;
                continue;
            }
            const auto [column, row] = c.source(x, y);
            ASSERT_EQ(set, patternLit(column, row)) << "(" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, LcdExpansion, ::testing::ValuesIn(expansionCases),
                         [](const ::testing::TestParamInfo<ExpansionCase>& target) {
                             return std::string(target.param.name);
                         });

// A size that is no multiple of the LCD's, smaller in one direction: every pixel stays inside
// the picture and shows x * 128 / width, y * 64 / height.
TEST(LcdExpansionSizes, OddSizesShowTheNearestPixelBelow) {
    const Pattern picture;
    for (auto [width, height] : {std::pair{100u, 70u}, {1u, 1u}, {129u, 63u}}) {
        std::vector<uint32_t> pixels(width * height);
        expandLcdPicture(picture.bytes, width, height, pixels.data(), width, 1, 0);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                ASSERT_EQ(pixels[y * width + x],
                          patternLit(x * 128 / width, y * 64 / height) ? 1u : 0u)
                    << width << " x " << height << " at (" << x << ", " << y << ")";
    }
}

}  // namespace
