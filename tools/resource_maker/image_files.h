// Encoders of the two picture formats that the resource script embeds.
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

// An icon file holding one image of 4 bits per pixel with its AND mask. Pixels are indices
// into the 16 colours, or IconTransparent.
std::vector<uint8_t> encodeIcon4(const Canvas& canvas, const Rgb (&colours)[16]);
