#pragma once
// The LCD as a person sees it in the hardware timing mode. The panel is slow: a pixel that a
// program switches on and off at the timer's 200 Hz looks grey, its darkness its share of lit
// time. So after every timer period the emulation thread samples the picture the LCD shows
// (sampleLcd), the last greySamples samples kept in a ring; the window thread counts, for each
// pixel, the samples in which it was lit (copyLcdShades): a shade from 0 (never) to greySamples
// (always). Six samples give a program that flips two pictures the halves, one that flips three
// the thirds, exactly.
// The colours of the shades follow the contrast (port 2, 0-31): lcdShadePalette.
// The sample ring is relaxed atomic words: the window thread may read while the emulation
// thread writes, and a picture that mixes two samples lasts one repaint.

#include <cstdint>

#include "frontend/picture_encoding.h"
#include "hardware/lcd.h"

inline constexpr unsigned greySamples = 6;
inline constexpr unsigned shadeCount = greySamples + 1;

// One shade a pixel, rows top first, 0 dark (never lit) to greySamples (always lit).
using LcdShades = uint8_t[lcdPixels];
using ShadePalette = uint32_t[shadeCount];

// Emulation thread, after a timer period: the 1024 bytes the LCD shows now (nullptr while it
// is off) become the newest sample.
void sampleLcd(const uint8_t* picture);
// Every sample the blank screen: for a start, and for a change of the timing mode.
void clearLcdSamples();
// Window thread: the shades of the last greySamples samples.
void copyLcdShades(LcdShades& shades);
// The shades of a plain picture: each pixel 0 or greySamples.
void shadesOfPicture(const uint8_t (&picture)[lcdBytes], LcdShades& shades);

// The port-2 contrast the colours are at their plainest at: lit pixels the scheme's lit colour,
// the panel its dark one.
inline constexpr uint8_t neutralContrast = 16;
inline constexpr uint8_t maxContrast = 31;

// The colour of every shade at a contrast (its low five bits count): at 0 a lit pixel is barely
// set off from the panel, towards 16 it reaches the scheme's lit colour, above 18 the panel
// itself darkens, nearly to the lit colour at 31, as the calculator's panel does.
void lcdShadePalette(LcdColours colours, uint8_t contrast, ShadePalette& palette);
