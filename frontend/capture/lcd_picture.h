// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The LCD picture (128 x 64 bits, 16 bytes a row, most significant bit leftmost, a set bit lit;
// see hardware/lcd.h) enlarged to a target of width x height pixels by nearest neighbour: target
// pixel (x, y) shows LCD pixel (x * 128 / width, y * 64 / height). At 128s x 64s every LCD pixel
// becomes an s x s block; at 192 x 128, the Windows skin's display area, every LCD row becomes
// two rows and the columns spread as StretchBlt with COLORONCOLOR spreads them: target columns
// 3k and 3k + 1 show LCD column 2k, target column 3k + 2 shows column 2k + 1.

#include <cstddef>
#include <cstdint>

#include "hardware/lcd.h"

// Into 32-bit pixels, lit or dark, whose rows start stride pixels apart (stride >= width).
// Pixels between width and stride are left as they are.
void expandLcdPicture(const uint8_t (&picture)[lcdBytes], uint32_t width, uint32_t height,
                      uint32_t* pixels, size_t stride, uint32_t lit, uint32_t dark);

// Into one bit a pixel, most significant bit leftmost, a set bit lit, rows of rowBytes bytes
// (rowBytes >= (width + 7) / 8). Each row is written whole: bits past width are clear.
void expandLcdBits(const uint8_t (&picture)[lcdBytes], uint32_t width, uint32_t height,
                   uint8_t* rows, size_t rowBytes);

// Into 32-bit pixels from one shade a pixel (128 x 64 bytes, rows top first, as
// frontend/lcd_shades.h keeps them), each the palette's colour of its shade.
void expandLcdShades(const uint8_t* shades, uint32_t width, uint32_t height, uint32_t* pixels,
                     size_t stride, const uint32_t* palette);
