// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/capture/picture_encoding.h"

#include <algorithm>
#include <cstring>

#include "frontend/capture/lcd_picture.h"
#include "frontend/capture/zlib_compress.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool litAt(const uint8_t (&picture)[lcdBytes], uint32_t column, uint32_t row) {
    return picture[row * (lcdWidth / 8) + column / 8] & (0x80 >> (column % 8));
}

void putBig32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putLittle16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putRgb(Bytes& out, uint32_t colour) {
    out.push_back(static_cast<uint8_t>(colour >> 16));
    out.push_back(static_cast<uint8_t>(colour >> 8));
    out.push_back(static_cast<uint8_t>(colour));
}

// Length, type, data, and the CRC of type and data.
void putChunk(Bytes& out, const char* type, const Bytes& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out.data() + typeAt, out.size() - typeAt));
}

bool scaleValid(unsigned scale) { return scale >= minPictureScale && scale <= maxPictureScale; }

// ---- GIF's LZW coding ---------------------------------------------------------------------

// Codes of pixels of minimumCodeSize bits (2 for two colours, 3 for the shades): 0 to
// 2^size - 1 the pixels, then clear, end, and the table's strings up to 4095. The codes go out
// least significant bit first, in data sub-blocks of up to 255 bytes.
constexpr unsigned maxCodes = 4096;
constexpr unsigned maxPixelValues = 8;

// The table as a tree: lzwNext[code][pixel] is the code of that string and one pixel more
// (0: not in the table yet). 64 KB, used by one frame at a time.
uint16_t lzwNext[maxCodes][maxPixelValues];

struct LzwWriter {
    Bytes& out;
    unsigned minimumCodeSize = 2;
    uint8_t block[255] = {};
    size_t blockSize = 0;
    uint32_t bits = 0;
    unsigned bitCount = 0;
    unsigned codeSize = minimumCodeSize + 1;
    unsigned nextCode = 0;
    int current = -1;  // the code of the string read so far, -1 before the first pixel

    unsigned clearCode() const { return 1u << minimumCodeSize; }
    unsigned endCode() const { return clearCode() + 1; }
};

void flushBlock(LzwWriter& w) {
    if (w.blockSize == 0) return;
    w.out.push_back(static_cast<uint8_t>(w.blockSize));
    w.out.insert(w.out.end(), w.block, w.block + w.blockSize);
    w.blockSize = 0;
}

void putCode(LzwWriter& w, unsigned code) {
    w.bits |= code << w.bitCount;
    w.bitCount += w.codeSize;
    while (w.bitCount >= 8) {
        w.block[w.blockSize++] = static_cast<uint8_t>(w.bits);
        if (w.blockSize == sizeof w.block) flushBlock(w);
        w.bits >>= 8;
        w.bitCount -= 8;
    }
}

void clearTable(LzwWriter& w) {
    std::memset(lzwNext, 0, sizeof lzwNext);
    w.codeSize = w.minimumCodeSize + 1;
    w.nextCode = w.endCode() + 1;
}

void startLzw(LzwWriter& w) {
    w.out.push_back(static_cast<uint8_t>(w.minimumCodeSize));
    clearTable(w);
    putCode(w, w.clearCode());
}

// The decoder builds the same table one code later; both widen the codes once the table's
// next code no longer fits, and the table starts afresh (a clear code) when it is full.
void addPixel(LzwWriter& w, unsigned pixel) {
    if (w.current < 0) {
        w.current = static_cast<int>(pixel);
        return;
    }
    uint16_t& child = lzwNext[w.current][pixel];
    if (child != 0) {
        w.current = child;
        return;
    }
    putCode(w, static_cast<unsigned>(w.current));
    child = static_cast<uint16_t>(w.nextCode);
    if (w.nextCode == (1u << w.codeSize)) ++w.codeSize;
    if (++w.nextCode == maxCodes) {
        putCode(w, w.clearCode());
        clearTable(w);
    }
    w.current = static_cast<int>(pixel);
}

void endLzw(LzwWriter& w) {
    if (w.current >= 0) putCode(w, static_cast<unsigned>(w.current));
    putCode(w, w.endCode());
    if (w.bitCount > 0) {
        w.block[w.blockSize++] = static_cast<uint8_t>(w.bits);
        if (w.blockSize == sizeof w.block) flushBlock(w);
    }
    flushBlock(w);
    w.out.push_back(0);  // the block terminator
}

// The LCD pixels in which two pictures differ, as columns [left, right) and rows [top, bottom);
// empty (right == 0) when they are equal.
struct LcdArea {
    uint32_t left = lcdWidth, top = lcdHeight, right = 0, bottom = 0;
};

LcdArea changedArea(const uint8_t (&picture)[lcdBytes], const uint8_t* previous) {
    LcdArea area;
    constexpr uint32_t rowBytes = lcdWidth / 8;
    for (uint32_t row = 0; row < lcdHeight; ++row) {
        for (uint32_t at = 0; at < rowBytes; ++at) {
            const uint8_t changed = picture[row * rowBytes + at] ^ previous[row * rowBytes + at];
            if (!changed) continue;
            uint32_t first = 0, last = 7;
            while (!(changed & (0x80 >> first))) ++first;
            while (!(changed & (0x80 >> last))) --last;
            if (at * 8 + first < area.left) area.left = at * 8 + first;
            if (at * 8 + last + 1 > area.right) area.right = at * 8 + last + 1;
            if (row < area.top) area.top = row;
            area.bottom = row + 1;
        }
    }
    return area;
}

// The pixels in which two shade pictures differ, as changedArea.
LcdArea changedShadeArea(const uint8_t* shades, const uint8_t* previous) {
    LcdArea area;
    for (uint32_t row = 0; row < lcdHeight; ++row)
        for (uint32_t column = 0; column < lcdWidth; ++column) {
            if (shades[row * lcdWidth + column] == previous[row * lcdWidth + column]) continue;
            area.left = std::min(area.left, column);
            area.right = std::max(area.right, column + 1);
            area.top = std::min(area.top, row);
            area.bottom = row + 1;
        }
    return area;
}

// The bits a colour table of `count` colours needs: GIF's tables hold 2^bits, at least 2.
unsigned tableBits(unsigned count) {
    unsigned bits = 1;
    while ((1u << bits) < count) ++bits;
    return bits;
}

// One frame of the LCD area, pixelAt(column, row) giving each LCD pixel's colour index.
template <typename PixelAt>
void appendFrame(Bytes& out, const LcdArea& area, unsigned scale, uint16_t delayCentiseconds,
                 unsigned minimumCodeSize, PixelAt pixelAt) {
    uint32_t left = area.left * scale, top = area.top * scale;
    uint32_t width = (area.right - area.left) * scale, height = (area.bottom - area.top) * scale;
    if (area.right == 0) left = top = 0, width = height = 1;  // nothing changed: one pixel

    // Graphic control: disposal 1 (leave the frame in place), no transparency, the delay.
    out.insert(out.end(), {0x21, 0xF9, 4, 1 << 2});
    putLittle16(out, delayCentiseconds);
    out.insert(out.end(), {0, 0});
    // Image descriptor: the rectangle, no local colour table, not interlaced.
    out.push_back(0x2C);
    putLittle16(out, left);
    putLittle16(out, top);
    putLittle16(out, width);
    putLittle16(out, height);
    out.push_back(0);

    LzwWriter w{out, minimumCodeSize};
    startLzw(w);
    for (uint32_t y = top; y < top + height; ++y)
        for (uint32_t x = left; x < left + width; ++x) addPixel(w, pixelAt(x / scale, y / scale));
    endLzw(w);
}

// The logical screen with a global table of the colours, and the loop for ever.
void appendStart(Bytes& out, unsigned scale, const uint32_t* colours, unsigned count) {
    const char signature[] = "GIF89a";
    out.insert(out.end(), signature, signature + 6);
    putLittle16(out, lcdWidth * scale);
    putLittle16(out, lcdHeight * scale);
    const unsigned bits = tableBits(count);
    out.push_back(static_cast<uint8_t>(0x80 | (bits - 1)));  // the table's size, resolution 1
    out.push_back(0);                                        // background: index 0
    out.push_back(0);                                        // square pixels
    for (unsigned i = 0; i < (1u << bits); ++i) putRgb(out, colours[i < count ? i : count - 1]);
    // The application extension NETSCAPE2.0: loop 0 times more than for ever.
    const char application[] = "NETSCAPE2.0";
    out.insert(out.end(), {0x21, 0xFF, 11});
    out.insert(out.end(), application, application + 11);
    out.insert(out.end(), {3, 1, 0, 0, 0});
}

// A PNG of palette indices of BIT_DEPTH bits: RAW holds each row behind its filter byte.
// Empty when the compression fails.
Bytes palettePng(uint32_t width, uint32_t height, uint8_t bitDepth, const Bytes& raw,
                 const Bytes& palette) {
    Bytes compressed = zlibCompress(raw.data(), raw.size());
    if (compressed.empty()) return {};
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig32(header, width);
    putBig32(header, height);
    // Palette, deflate, the basic filter method, no interlace.
    header.insert(header.end(), {bitDepth, 3, 0, 0, 0});
    putChunk(out, "IHDR", header);
    putChunk(out, "PLTE", palette);
    putChunk(out, "IDAT", compressed);
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace

std::vector<uint8_t> encodeLcdPng(const uint8_t (&picture)[lcdBytes], unsigned scale,
                                  LcdColours colours) {
    if (!scaleValid(scale)) return {};
    const uint32_t width = lcdWidth * scale, height = lcdHeight * scale;
    const size_t rowBytes = (width + 7) / 8;
    // Each row is its filter byte (0, none) and its bits.
    Bytes raw(height * (rowBytes + 1), 0);
    Bytes bits(height * rowBytes);
    expandLcdBits(picture, width, height, bits.data(), rowBytes);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(raw.data() + y * (rowBytes + 1) + 1, bits.data() + y * rowBytes, rowBytes);
    Bytes palette;
    putRgb(palette, colours.dark);
    putRgb(palette, colours.lit);
    return palettePng(width, height, 1, raw, palette);
}

std::vector<uint8_t> encodeShadePng(const uint8_t* shades, unsigned scale, const uint32_t* colours,
                                    unsigned colourCount) {
    if (!scaleValid(scale) || colourCount == 0 || colourCount > 256) return {};
    const uint32_t width = lcdWidth * scale, height = lcdHeight * scale;
    // Each row is its filter byte (0, none) and one palette index a pixel.
    Bytes raw(height * (width + 1), 0);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + y * (width + 1) + 1;
        const uint8_t* source = shades + y / scale * lcdWidth;
        for (uint32_t x = 0; x < width; ++x) row[x] = source[x / scale];
    }
    Bytes palette;
    for (unsigned i = 0; i < colourCount; ++i) putRgb(palette, colours[i]);
    return palettePng(width, height, 8, raw, palette);
}

void appendGifStart(std::vector<uint8_t>& out, unsigned scale, LcdColours colours) {
    const uint32_t table[2] = {colours.dark, colours.lit};
    appendStart(out, scale, table, 2);
}

void appendGifShadeStart(std::vector<uint8_t>& out, unsigned scale, const uint32_t* colours,
                         unsigned colourCount) {
    appendStart(out, scale, colours, colourCount);
}

void appendGifFrame(std::vector<uint8_t>& out, const uint8_t (&picture)[lcdBytes],
                    const uint8_t* previous, unsigned scale, uint16_t delayCentiseconds) {
    LcdArea area;
    if (previous) area = changedArea(picture, previous);
    else area = LcdArea{0, 0, lcdWidth, lcdHeight};
    appendFrame(out, area, scale, delayCentiseconds, 2, [&](uint32_t column, uint32_t row) {
        return litAt(picture, column, row) ? 1u : 0u;
    });
}

void appendGifShadeFrame(std::vector<uint8_t>& out, const uint8_t* shades, const uint8_t* previous,
                         unsigned scale, uint16_t delayCentiseconds, unsigned colourCount) {
    LcdArea area{0, 0, lcdWidth, lcdHeight};
    if (previous) area = changedShadeArea(shades, previous);
    appendFrame(
        out, area, scale, delayCentiseconds, std::max(2u, tableBits(colourCount)),
        [&](uint32_t column, uint32_t row) { return unsigned{shades[row * lcdWidth + column]}; });
}

void appendGifEnd(std::vector<uint8_t>& out) { out.push_back(0x3B); }

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
