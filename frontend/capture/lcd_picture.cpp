// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/capture/lcd_picture.h"

#include <cstring>

namespace {

bool litAt(const uint8_t (&picture)[lcdBytes], uint32_t column, uint32_t row) {
    // Column 10 of row 2 is in byte 2 * 16 + 1 = 33, under the mask 0x20.
    return picture[row * (lcdWidth / 8) + column / 8] & (0x80 >> (column % 8));
}

// Calls visit(x, lcdColumn) for x = 0 .. width - 1, lcdColumn = x * 128 / width, stepping the
// quotient rather than dividing for every pixel.
template <typename Visit>
void forEachColumn(uint32_t width, Visit visit) {
    // Before each visit column * width + remainder equals x * 128, with remainder below width. For
    // width 192 the columns run 0, 0, 1, 2. The inner loop may step more than once, as widths
    // under 128 skip LCD columns.
    uint32_t column = 0, remainder = 0;
    for (uint32_t x = 0; x < width; ++x) {
        visit(x, column);
        remainder += lcdWidth;
        while (remainder >= width) {
            remainder -= width;
            ++column;
        }
    }
}

uint32_t lcdRowOf(uint32_t y, uint32_t height) {
    // The product is taken in 64 bits so that a large y cannot overflow it. With y below height
    // the row stays within 0 to 63.
    return static_cast<uint32_t>(uint64_t{y} * lcdHeight / height);
}

}  // namespace

void expandLcdPicture(const uint8_t (&picture)[lcdBytes], uint32_t width, uint32_t height,
                      uint32_t* pixels, size_t stride, uint32_t lit, uint32_t dark) {
    for (uint32_t y = 0; y < height; ++y) {
        // The stride counts pixels, not bytes, as it is added to a uint32_t pointer.
        uint32_t* out = pixels + y * stride;
        const uint32_t row = lcdRowOf(y, height);
        forEachColumn(width, [&](uint32_t x, uint32_t column) {
            out[x] = litAt(picture, column, row) ? lit : dark;
        });
    }
}

void expandLcdBits(const uint8_t (&picture)[lcdBytes], uint32_t width, uint32_t height,
                   uint8_t* rows, size_t rowBytes) {
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = rows + y * rowBytes;
        // The visitor only sets bits, so the row has to be cleared first.
        std::memset(out, 0, rowBytes);
        const uint32_t row = lcdRowOf(y, height);
        forEachColumn(width, [&](uint32_t x, uint32_t column) {
            if (litAt(picture, column, row)) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        });
    }
}

void expandLcdShades(const uint8_t* shades, uint32_t width, uint32_t height, uint32_t* pixels,
                     size_t stride, const uint32_t* palette) {
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* out = pixels + y * stride;
        // Shades take a byte each, so a row is lcdWidth bytes here, not lcdWidth / 8. The shade
        // indexes the palette directly, which therefore needs an entry for every shade in the
        // picture.
        const uint8_t* row = shades + lcdRowOf(y, height) * lcdWidth;
        forEachColumn(width, [&](uint32_t x, uint32_t column) { out[x] = palette[row[column]]; });
    }
}
