// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the LCD shows now, for a window's painting and its captures, whichever the timing mode:
// in the key-events mode the plain picture in the program's two colours, exactly as before; in
// the hardware mode its shades (frontend/session/lcd_shades.h) in the colours of port 2's contrast.
// The painters and the capture menus take an LcdView and hand it on; the files are those of
// frontend/capture.h. Window thread.

#include <cstdint>

#include "frontend/capture/capture.h"
#include "frontend/session/lcd_shades.h"

using ShadePalette = uint32_t[shadeCount];

// The port-2 contrast the colours are at their plainest at: lit pixels the scheme's lit colour,
// the panel its dark one.
inline constexpr uint8_t neutralContrast = 16;
inline constexpr uint8_t maxContrast = 31;

// The colour of every shade at a contrast (its low five bits count): at 0 a lit pixel is barely
// set off from the panel, towards 16 it reaches the scheme's lit colour, above 18 the panel
// itself darkens, nearly to the lit colour at 31, as the calculator's panel does.
void lcdShadePalette(LcdColours colours, uint8_t contrast, ShadePalette& palette);

struct LcdView {
    bool grey = false;                // the shades and their palette, else the plain picture
    uint8_t picture[lcdBytes] = {};   // the plain picture (the hardware mode's shown memory too)
    LcdColours colours{0xFFFFFF, 0};  // the program's two colours
    LcdShades shades = {};
    ShadePalette palette = {};
};

// The LCD now, in the program's colours.
void takeLcdView(LcdView& view, LcdColours colours);

// Into 32-bit pixels as expandLcdPicture (frontend/capture/lcd_picture.h) does; `alpha` is or-ed
// into every pixel (0xFF000000 for a texture that needs one).
void expandLcdView(const LcdView& view, uint32_t width, uint32_t height, uint32_t* pixels,
                   size_t stride, uint32_t alpha = 0);

// saveLcdScreenshot, startGifRecording and recordGifTick for a view: a plain view gives the
// very files they give, a grey one the shade files of frontend/capture.h.
bool saveLcdView(const char* fileName, const LcdView& view, unsigned scale);
bool startGifView(const char* fileName, const LcdView& view, unsigned scale);
bool recordGifView(const LcdView& view);
