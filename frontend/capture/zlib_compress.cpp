// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/capture/zlib_compress.h"

#include <climits>

// Only the compressor is used: no file calls, every function private to this file.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

std::vector<uint8_t> zlibCompress(const uint8_t* data, size_t size) {
    // stb takes int sizes; the front end's pictures are far smaller.
    if (size > INT_MAX / 2) return {};
    static uint8_t none = 0;
    int compressedSize = 0;
    unsigned char* compressed =
        stbi_zlib_compress(const_cast<unsigned char*>(data ? data : &none), static_cast<int>(size),
                           &compressedSize, stbi_write_png_compression_level);
    if (!compressed) return {};
    std::vector<uint8_t> out(compressed, compressed + compressedSize);
    STBIW_FREE(compressed);
    return out;
}
