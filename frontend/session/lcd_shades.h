// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The LCD as a person sees it in the hardware timing mode. The panel is slow: a pixel that a
// program switches on and off at the timer's 200 Hz looks grey, its darkness its share of lit
// time. So after every timer period the emulation thread samples the picture the LCD shows
// (sampleLcd), the last greySamples samples kept in a ring; the window thread counts, for each
// pixel, the samples in which it was lit (copyLcdShades): a shade from 0 (never) to greySamples
// (always). Six samples give a program that flips two pictures the halves, one that flips three
// the thirds, exactly.
// The colours of the shades follow the contrast (port 2, 0-31): lcdShadePalette
// (frontend/capture/lcd_view.h).
// The sample ring is relaxed atomic words: the window thread may read while the emulation
// thread writes, and a picture that mixes two samples lasts one repaint.

#include <cstdint>

#include "hardware/lcd.h"

// A picture of shades has one byte a pixel.
inline constexpr uint32_t lcdPixels = lcdWidth * lcdHeight;
inline constexpr unsigned greySamples = 6;
inline constexpr unsigned shadeCount = greySamples + 1;

// One shade a pixel, rows top first, 0 dark (never lit) to greySamples (always lit).
using LcdShades = uint8_t[lcdPixels];

// Emulation thread, after a timer period: the 1024 bytes the LCD shows now (nullptr while it
// is off) become the newest sample.
void sampleLcd(const uint8_t* picture);
// Every sample the blank screen: for a start, and for a change of the timing mode.
void clearLcdSamples();
// Window thread: the shades of the last greySamples samples.
void copyLcdShades(LcdShades& shades);
// The shades of a plain picture: each pixel 0 or greySamples.
void shadesOfPicture(const uint8_t (&picture)[lcdBytes], LcdShades& shades);
