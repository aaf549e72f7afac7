// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The LCD picture as a file, as the window shows it: a set bit of the display memory is a white
// pixel, a clear bit a black one. PNG (1 bit a pixel, compressed:
// frontend/capture/picture_encoding.h) or PBM (P4), chosen by the file name's extension; each LCD
// pixel becomes scale x scale file pixels. Written safely (hardware/machine_files.h): a failure
// leaves the name as it was.

#include <cstdint>

#include "frontend/capture/picture_encoding.h"
#include "hardware/lcd.h"

enum class PictureFormat { None, Png, Pbm };

// By the extension ".png" or ".pbm" (any case); None for any other name.
PictureFormat pictureFormatOf(const char* fileName);

// True for a name that ends in ".gif" (any case) and has more before it.
bool isGifName(const char* fileName);

// Writes the picture; false when the file could not be written whole (saveFailureReason says
// why) or the name has neither extension.
bool writeLcdPicture(const char* fileName, const uint8_t (&picture)[lcdBytes], unsigned scale);
