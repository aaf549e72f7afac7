// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The LCD's shades in the hardware mode: a pixel's shade is the samples it was lit in, so
// pictures flipped every timer period give the halves and thirds; the LCD off samples blank;
// the palette runs from the panel to the lit colour and follows the contrast.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/capture/lcd_view.h"
#include "frontend/session/lcd_shades.h"

namespace {

// Pixel 0 lit in picture 0, pixel 1 in pictures 0 and 1, pixel 2 in all, pixel 3 in none.
void flipPictures(unsigned pictures, unsigned periods) {
    uint8_t picture[3][lcdBytes] = {};
    picture[0][0] = 0xE0;
    picture[1][0] = 0x60;
    picture[2][0] = 0x20;
    for (unsigned period = 0; period < periods; ++period) sampleLcd(picture[period % pictures]);
}

TEST(LcdShades, FlippedPicturesGiveTheirShareOfLitTime) {
    LcdShades shades;
    clearLcdSamples();
    flipPictures(2, 13);
    copyLcdShades(shades);
    // Two pictures: 0 and 1 lit in one of two, 2 in both (pixel 1 of picture 2 unused).
    EXPECT_EQ(shades[0], 3);
    EXPECT_EQ(shades[1], 6);
    EXPECT_EQ(shades[2], 6);
    EXPECT_EQ(shades[3], 0);
    flipPictures(3, 12);
    copyLcdShades(shades);
    EXPECT_EQ(shades[0], 2);
    EXPECT_EQ(shades[1], 4);
    EXPECT_EQ(shades[2], 6);
    EXPECT_EQ(shades[3], 0);
    EXPECT_EQ(shades[lcdPixels - 1], 0);
}

TEST(LcdShades, TheLcdOffFadesToBlankAndAClearIsBlankAtOnce) {
    uint8_t full[lcdBytes];
    std::memset(full, 0xFF, sizeof full);
    LcdShades shades;
    for (unsigned i = 0; i < greySamples; ++i) sampleLcd(full);
    sampleLcd(nullptr);
    copyLcdShades(shades);
    EXPECT_EQ(shades[100], greySamples - 1);
    clearLcdSamples();
    copyLcdShades(shades);
    EXPECT_EQ(std::count(shades, shades + lcdPixels, 0), lcdPixels);
    uint8_t plain[lcdBytes] = {0x80};
    shadesOfPicture(plain, shades);
    EXPECT_EQ(shades[0], greySamples);
    EXPECT_EQ(shades[1], 0);
}

TEST(LcdShades, PaletteFollowsTheContrast) {
    const LcdColours colours{0xFFFFFF, 0x000000};  // lit white on a black panel
    ShadePalette palette;
    lcdShadePalette(colours, neutralContrast, palette);
    EXPECT_EQ(palette[0], 0x000000u);
    EXPECT_EQ(palette[greySamples], 0xFFFFFFu);
    EXPECT_EQ(palette[3], 0x808080u);
    for (unsigned shade = 1; shade < shadeCount; ++shade)
        EXPECT_GT(palette[shade], palette[shade - 1]);
    // 0: lit pixels barely set off from the panel; 31: the panel nearly the lit colour.
    lcdShadePalette(colours, 0, palette);
    EXPECT_EQ(palette[0], 0x000000u);
    EXPECT_EQ(palette[greySamples], 0x1F1F1Fu);
    lcdShadePalette(colours, maxContrast, palette);
    EXPECT_EQ(palette[0], 0xBFBFBFu);
    EXPECT_EQ(palette[greySamples], 0xFFFFFFu);
    // Only the low five bits count, as port 2 holds them.
    ShadePalette masked;
    lcdShadePalette(colours, 0x20 | 5, masked);
    lcdShadePalette(colours, 5, palette);
    EXPECT_EQ(std::memcmp(masked, palette, sizeof palette), 0);
}

}  // namespace
