// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/resource_maker/icon_picture.h"

#include <iterator>

#include "tools/resource_maker/bitmap_font.h"
#include "tools/resource_maker/image_files.h"

const Rgb iconColours[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                             {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                             {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                             {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

constexpr uint8_t IconBlack = 0;
constexpr uint8_t IconSilver = 7;
constexpr uint8_t IconGrey = 8;
constexpr uint8_t IconWhite = 15;

namespace {

// A body of the given columns, outlined in black, its four corner pixels cut off.
void drawBody(Canvas& canvas, int left, int right) {
    fillRect(canvas, left, 0, right, canvas.height, IconBlack);
    fillRect(canvas, left + 1, 1, right - 1, canvas.height - 1, IconGrey);
    for (int x : {left, right - 1}) {
        for (int y : {0, canvas.height - 1}) setPixel(canvas, x, y, IconTransparent);
    }
}

// A curve in black from column x on, one row a column, each step joined to the previous
// column's row by the rows between them, in this column.
void drawCurve(Canvas& canvas, int x, const int* rows, int count) {
    for (int i = 0; i < count; ++i) {
        setPixel(canvas, x + i, rows[i], IconBlack);
        if (i == 0) continue;
        const int previous = rows[i - 1];
        for (int y = previous; y != rows[i]; y += previous < rows[i] ? 1 : -1) {
            if (y != previous) setPixel(canvas, x + i, y, IconBlack);
        }
    }
}

}  // namespace

Canvas drawLargeIconPicture() {
    Canvas canvas = makeCanvas(48, 48, IconTransparent);
    drawBody(canvas, 3, 45);

    // Screen: a black frame round a silver area of 32 x 23 at (8, 5); axes in grey and one
    // period of a cosine in black, low at both ends.
    fillRect(canvas, 7, 4, 41, 29, IconBlack);
    fillRect(canvas, 8, 5, 40, 28, IconSilver);
    fillRect(canvas, 14, 5, 15, 28, IconGrey);
    fillRect(canvas, 8, 17, 40, 18, IconGrey);
    static const int curve[32] = {26, 26, 25, 24, 23, 22, 20, 18, 17, 15, 13, 11, 10, 9,  8,  8,
                                  8,  8,  9,  10, 11, 13, 15, 17, 18, 20, 22, 23, 24, 25, 26, 26};
    drawCurve(canvas, 8, curve, static_cast<int>(std::size(curve)));

    // The letters in white under the screen, and a row of five silver keys under them.
    const int width = textWidth(keyFont, "Ti 85");
    drawText(canvas, keyFont, 4 + (40 - width) / 2, 32, "Ti 85", IconWhite);
    for (int key = 0; key < 5; ++key)
        fillRect(canvas, 5 + 8 * key, 42, 11 + 8 * key, 45, IconSilver);
    return canvas;
}

Canvas drawSmallIconPicture() {
    Canvas canvas = makeCanvas(16, 16, IconTransparent);
    drawBody(canvas, 1, 15);

    // Screen: a black frame round a silver area of 8 x 6 at (4, 3) with a hump of a curve.
    fillRect(canvas, 3, 2, 13, 10, IconBlack);
    fillRect(canvas, 4, 3, 12, 9, IconSilver);
    static const int curve[8] = {8, 7, 5, 4, 4, 5, 7, 8};
    drawCurve(canvas, 4, curve, static_cast<int>(std::size(curve)));

    // Two rows of three silver keys.
    for (int row : {11, 13}) {
        for (int x : {3, 7, 11}) fillRect(canvas, x, row, x + 2, row + 1, IconSilver);
    }
    return canvas;
}

Canvas drawIconPicture() {
    Canvas canvas = makeCanvas(32, 32, IconTransparent);

    // Body: columns 2-29, outlined in black, its corners cut off.
    drawBody(canvas, 2, 30);

    // Screen: a black frame round a silver area of 20 x 14 at (6, 4).
    fillRect(canvas, 5, 3, 27, 19, IconBlack);
    fillRect(canvas, 6, 4, 26, 18, IconSilver);

    // The graph: axes in grey, one period of a sine wave in black, its steps joined up.
    fillRect(canvas, 10, 4, 11, 18, IconGrey);
    fillRect(canvas, 6, 11, 26, 12, IconGrey);
    static const int curve[20] = {16, 15, 14, 13, 11, 9,  8,  7,  6,  6,
                                  7,  8,  9,  11, 13, 14, 15, 16, 16, 15};
    drawCurve(canvas, 6, curve, static_cast<int>(std::size(curve)));

    // The letters, white, centred under the screen.
    const int width = textWidth(keyFont, "Ti 85");
    drawText(canvas, keyFont, 3 + (26 - width) / 2, 21, "Ti 85", IconWhite);
    return canvas;
}
