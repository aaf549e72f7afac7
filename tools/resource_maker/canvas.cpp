// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/resource_maker/canvas.h"

#include <stdexcept>
#include <string>

// Creates, fills and enlarges palette-indexed pictures held as one flat row-major array.
// Single-pixel reads and writes pass through one bounds-checked offset calculation, and filling
// and scaling are built on these, so a coordinate outside the picture throws std::out_of_range.
Canvas makeCanvas(int width, int height, uint8_t colour) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
    return canvas;
}

static size_t pixelOffset(const Canvas& canvas, int x, int y) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside the picture");
    }
    // Whole rows above the point come first: in a picture 48 wide, (3, 2) is at 2 * 48 + 3 = 99.
    return static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x);
}

void setPixel(Canvas& canvas, int x, int y, uint8_t colour) {
    canvas.pixels[pixelOffset(canvas, x, y)] = colour;
}

uint8_t pixelAt(const Canvas& canvas, int x, int y) {
    return canvas.pixels[pixelOffset(canvas, x, y)];
}

// Nothing is clipped: a rectangle that crosses the edge throws with its earlier pixels already
// set. An empty or reversed range draws nothing.
void fillRect(Canvas& canvas, int left, int top, int right, int bottom, uint8_t colour) {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) setPixel(canvas, x, y, colour);
    }
}

Canvas scaleCanvas(const Canvas& canvas, int factor) {
    if (factor < 1) throw std::invalid_argument("bad scale factor");
    Canvas scaled = makeCanvas(canvas.width * factor, canvas.height * factor, 0);
    for (int y = 0; y < scaled.height; ++y) {
        // Integer division repeats each source pixel: with factor 3, columns 0 to 2 read source
        // column 0 and columns 3 to 5 read column 1.
        for (int x = 0; x < scaled.width; ++x)
            setPixel(scaled, x, y, pixelAt(canvas, x / factor, y / factor));
    }
    return scaled;
}
