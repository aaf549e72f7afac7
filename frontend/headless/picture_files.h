#pragma once
// The LCD picture as a file, as the window shows it: a set bit of the display memory is a white
// pixel, a clear bit a black one. PNG (1-bit greyscale, stored deflate blocks) or PBM (P4),
// chosen by the file name's extension; each LCD pixel becomes scale x scale file pixels.

#include <cstddef>
#include <cstdint>

#include "hardware/lcd.h"

inline constexpr unsigned maxPictureScale = 8;

enum class PictureFormat { None, Png, Pbm };

// By the extension ".png" or ".pbm" (any case); None for any other name.
PictureFormat pictureFormatOf(const char* fileName);

// Writes the picture; false when the file could not be written whole or the name has neither
// extension.
bool writeLcdPicture(const char* fileName, const uint8_t (&picture)[lcdBytes], unsigned scale);

// The checksums of PNG chunks and of the zlib stream.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t size);
