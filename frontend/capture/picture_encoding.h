// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The LCD picture as image files: PNG for a still picture, animated GIF for a recording. Both
// have two colours, the program's lit and dark ones, and enlarge every LCD pixel to a
// scale x scale block (frontend/capture/lcd_picture.h). Portable and without files: the bytes go to
// the caller (frontend/capture/capture.h writes them).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/session/lcd_shades.h"
#include "hardware/lcd.h"

// The two colours of a picture as 0xRRGGBB.
struct LcdColours {
    uint32_t lit;
    uint32_t dark;
};

inline constexpr unsigned minPictureScale = 1;
inline constexpr unsigned maxPictureScale = 8;

// A PNG of the picture: 1 bit a pixel with a palette of the two colours (index 0 dark, 1 lit),
// rows unfiltered, compressed (frontend/capture/zlib_compress.h). Empty when the scale is outside
// 1 to 8 or no memory was left.
std::vector<uint8_t> encodeLcdPng(const uint8_t (&picture)[lcdBytes], unsigned scale,
                                  LcdColours colours);

// An animated GIF (GIF89a) is written in three parts:
// - the start: the logical screen (128 x 64 times the scale), the global colour table of the
//   two colours (index 0 dark, 1 lit) and the NETSCAPE2.0 extension that loops for ever;
// - one frame for each picture, with its delay in hundredths of a second (GIF's unit): the
//   first frame (previous nullptr) covers the whole screen; each later one only the
//   rectangle of LCD pixels that differ from `previous`, the picture of the frame before it,
//   left in place beneath (disposal "do not dispose"). A picture equal to `previous` (a long
//   still split into frames) gives a frame of one unchanged pixel;
// - the trailer.
// The pixels are LZW-coded with 2-bit codes (the smallest GIF allows). The scale must be 1 to 8
// (the recorder, frontend/capture/capture.h, checks it).
void appendGifStart(std::vector<uint8_t>& out, unsigned scale, LcdColours colours);
void appendGifFrame(std::vector<uint8_t>& out, const uint8_t (&picture)[lcdBytes],
                    const uint8_t* previous, unsigned scale, uint16_t delayCentiseconds);
void appendGifEnd(std::vector<uint8_t>& out);

// The same for a picture of shades (one byte a pixel, 128 x 64, rows top first: each an index
// into `colours`, of colourCount entries, 2 to 8 for a GIF): a PNG of 8 bits a pixel with that
// palette; a GIF whose global table holds the colours (padded to a power of two with the last)
// and whose frames are coded with 2 or 3 bits, each changed area as above.
std::vector<uint8_t> encodeShadePng(const uint8_t* shades, unsigned scale, const uint32_t* colours,
                                    unsigned colourCount);
void appendGifShadeStart(std::vector<uint8_t>& out, unsigned scale, const uint32_t* colours,
                         unsigned colourCount);
void appendGifShadeFrame(std::vector<uint8_t>& out, const uint8_t* shades, const uint8_t* previous,
                         unsigned scale, uint16_t delayCentiseconds, unsigned colourCount);

// The checksum of PNG chunks (CRC-32 of ISO 3309, as zlib's crc32).
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
