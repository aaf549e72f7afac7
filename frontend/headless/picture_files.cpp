// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/headless/picture_files.h"

#include <cstring>
#include <string>
#include <vector>

#include "frontend/capture/capture.h"
#include "frontend/capture/lcd_picture.h"
#include "hardware/machine_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool endsWith(const char* name, const char* extension) {
    size_t n = std::strlen(name), e = std::strlen(extension);
    // A bare ".png" has nothing before its extension and is refused by the equal case. Below, only
    // the name is folded to lower case, so callers must pass the extension in lower case.
    if (n <= e) return false;
    for (size_t i = 0; i < e; ++i) {
        char c = name[n - e + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != extension[i]) return false;
    }
    return true;
}

// The picture enlarged, one bit a pixel, rows of whole bytes, most significant bit leftmost;
// a set bit is a lit (white) pixel.
Bytes scaledRows(const uint8_t (&picture)[lcdBytes], unsigned scale) {
    // Rows are rounded up to whole bytes: a width of 130 would take (130 + 7) / 8 = 17.
    const uint32_t width = lcdWidth * scale, height = lcdHeight * scale, rowBytes = (width + 7) / 8;
    Bytes rows(size_t{rowBytes} * height);
    expandLcdBits(picture, width, height, rows.data(), rowBytes);
    return rows;
}

// In PBM a set bit is black, so the lit pixels' bits are inverted.
Bytes pbm(const uint8_t (&picture)[lcdBytes], unsigned scale) {
    std::string header =
        "P4\n" + std::to_string(lcdWidth * scale) + " " + std::to_string(lcdHeight * scale) + "\n";
    Bytes out(header.begin(), header.end());
    // ~ yields an int, so the cast cuts it back to one byte: 0xF0 becomes 0x0F.
    for (uint8_t b : scaledRows(picture, scale)) out.push_back(uint8_t(~b));
    return out;
}

}  // namespace

PictureFormat pictureFormatOf(const char* fileName) {
    if (endsWith(fileName, ".png")) return PictureFormat::Png;
    if (endsWith(fileName, ".pbm")) return PictureFormat::Pbm;
    return PictureFormat::None;
}

bool writeLcdPicture(const char* fileName, const uint8_t (&picture)[lcdBytes], unsigned scale) {
    Bytes bytes;
    switch (pictureFormatOf(fileName)) {
    case PictureFormat::Png:
        bytes = encodeLcdPng(picture, scale, whiteOnBlack);
        if (bytes.empty()) return false;
        break;
    case PictureFormat::Pbm: bytes = pbm(picture, scale); break;
    case PictureFormat::None: return false;
    }
    return writeWholeFile(fileName, bytes.data(), bytes.size()) == 1;
}

bool isGifName(const char* fileName) { return endsWith(fileName, ".gif"); }
