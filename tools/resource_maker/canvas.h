// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A palette-indexed picture in memory, the drawing surface of the resource generator.
#pragma once

#include <cstdint>
#include <vector>

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major, top row first, one palette index per pixel
};

Canvas makeCanvas(int width, int height, uint8_t colour);

// Sets one pixel. A point outside the canvas is a fault of the drawing code: it throws.
void setPixel(Canvas& canvas, int x, int y, uint8_t colour);
uint8_t pixelAt(const Canvas& canvas, int x, int y);

// Fills left <= x < right, top <= y < bottom.
void fillRect(Canvas& canvas, int left, int top, int right, int bottom, uint8_t colour);

// The picture enlarged by a whole factor, each pixel a square block of factor x factor.
Canvas scaleCanvas(const Canvas& canvas, int factor);
