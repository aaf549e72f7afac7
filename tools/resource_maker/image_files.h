// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Encoders of the picture formats: the two that the Windows resource script embeds and the
// PNG file that the GTK program embeds.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/resource_maker/canvas.h"
#include "tools/resource_maker/skin_picture.h"

// A Windows bitmap file, 8 bits per pixel, bottom-up rows, with a colour table of 256
// entries: the given colours first, the rest black. Pixels are indices into the table.
std::vector<uint8_t> encodeBitmap8(const Canvas& canvas, const Rgb* colours, int colourCount);

// Pixel value of a transparent icon pixel.
constexpr uint8_t IconTransparent = 0xFF;

// An icon file holding the images, square and of 4 bits per pixel, each with its AND mask,
// in the order given. Pixels are indices into the 16 colours, or IconTransparent.
std::vector<uint8_t> encodeIcon4(const std::vector<Canvas>& images, const Rgb (&colours)[16]);

// A PNG file of 8-bit palette indices with a palette of the given colours, its image data in
// stored (uncompressed) deflate blocks, so that the file depends on nothing but the picture.
// With a transparentIndex of 0 or more, that palette entry is transparent (a tRNS chunk).
std::vector<uint8_t> encodePng8(const Canvas& canvas, const Rgb* colours, int colourCount,
                                int transparentIndex = -1);
