// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/resource_maker/image_files.h"

#include <algorithm>
#include <stdexcept>

// Turns palette-indexed canvases into complete BMP, ICO and PNG files, returned as byte vectors.
// BMP and ICO share the little-endian writers, the info header and the blue-green-red palette
// entries, and store their rows bottom up. PNG uses big-endian numbers and rows from the top,
// wrapped in checksummed chunks, with the pixel data in stored deflate blocks rather than
// compressed. The encoders check indices against the palette while copying pixels and throw
// std::invalid_argument for one that does not fit.
static void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

static void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// BITMAPINFOHEADER: 40 bytes, uncompressed.
static void putInfoHeader(std::vector<uint8_t>& out, int width, int height, int bitsPerPixel,
                          uint32_t imageSize, uint32_t coloursUsed, uint32_t pixelsPerMetre) {
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    // A positive height declares the rows bottom up, which is why the callers loop from the last
    // row to the first.
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bitsPerPixel));
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, pixelsPerMetre);
    put32(out, pixelsPerMetre);
    put32(out, coloursUsed);
    put32(out, 0);
}

// RGBQUAD entries: blue, green, red, reserved.
static void putColour(std::vector<uint8_t>& out, const Rgb& colour) {
    out.push_back(colour.blue);
    out.push_back(colour.green);
    out.push_back(colour.red);
    out.push_back(0);
}

std::vector<uint8_t> encodeBitmap8(const Canvas& canvas, const Rgb* colours, int colourCount) {
    if (colourCount < 1 || colourCount > 256) throw std::invalid_argument("bad colour count");
    // Rounds the row up to a multiple of 4 bytes, as BMP requires: width 5 gives 8, width 8 stays
    // 8.
    const uint32_t stride = (static_cast<uint32_t>(canvas.width) + 3) & ~3u;
    const uint32_t imageSize = stride * static_cast<uint32_t>(canvas.height);
    // File header, info header and a full palette of 256 four-byte entries, 1078 bytes in all. It
    // does not depend on colourCount because the palette is always written in full.
    const uint32_t pixelOffset = 14 + 40 + 256 * 4;

    std::vector<uint8_t> out;
    out.reserve(pixelOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageSize);
    put32(out, 0);
    put32(out, pixelOffset);
    putInfoHeader(out, canvas.width, canvas.height, 8, imageSize, 256, 2835);
    // Entries past colourCount are filled with black, so that the palette matches the 256 colours
    // declared in the header and the pixels begin at pixelOffset.
    for (int i = 0; i < 256; ++i) putColour(out, i < colourCount ? colours[i] : Rgb{0, 0, 0});
    for (int y = canvas.height - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.width; ++x) {
            const uint8_t index = pixelAt(canvas, x, y);
            if (index >= colourCount) throw std::invalid_argument("pixel outside the colours");
            out.push_back(index);
        }
        for (uint32_t pad = static_cast<uint32_t>(canvas.width); pad < stride; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

// One icon image: the header of twice the height (colour bits and mask), the colours, the
// bits and the mask, each row padded to 4 bytes.
static std::vector<uint8_t> iconImage(const Canvas& canvas, const Rgb (&colours)[16]) {
    const uint32_t size = static_cast<uint32_t>(canvas.width);
    // Four bits a pixel, and one bit a pixel for the mask, both rounded up to whole 32-bit units.
    // At size 48 the rows take 24 and 8 bytes, so imageSize is 48 * 32 = 1536.
    const uint32_t colourRowBytes = (size * 4 + 31) / 32 * 4;
    const uint32_t maskRowBytes = (size + 31) / 32 * 4;
    // The width also serves as the number of rows; this relies on encodeIcon4 having refused
    // images that are not square.
    const uint32_t imageSize = size * (colourRowBytes + maskRowBytes);

    std::vector<uint8_t> out;
    putInfoHeader(out, canvas.width, 2 * canvas.height, 4, imageSize, 0, 0);
    for (const Rgb& colour : colours) putColour(out, colour);
    for (int y = canvas.height - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        for (int x = 0; x < canvas.width; x += 2) {
            uint8_t pair = 0;
            // With an odd width the last byte holds one pixel only, and its low half stays 0.
            for (int half = 0; half < 2 && x + half < canvas.width; ++half) {
                const uint8_t index = pixelAt(canvas, x + half, y);
                if (index != IconTransparent && index >= 16) {
                    throw std::invalid_argument("icon pixel outside the 16 colours");
                }
                // A transparent pixel gets colour 0 here and its set bit in the mask below.
                // IconTransparent itself need not fit in 4 bits.
                const uint8_t nibble = index == IconTransparent ? 0 : index;
                // The left pixel goes into the high half: indices 7 and 15 give 0x7F.
                pair = static_cast<uint8_t>(pair | (nibble << (half == 0 ? 4 : 0)));
            }
            out.push_back(pair);
        }
        out.resize(rowStart + colourRowBytes, 0);
    }
    // The mask has its leftmost pixel in the highest bit: x = 10 sets 0x20 in byte 1 of the row. A
    // set bit marks a transparent pixel.
    for (int y = canvas.height - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        out.resize(rowStart + maskRowBytes, 0);
        for (int x = 0; x < canvas.width; ++x) {
            if (pixelAt(canvas, x, y) == IconTransparent)
                out[rowStart + static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return out;
}

std::vector<uint8_t> encodeIcon4(const std::vector<Canvas>& images, const Rgb (&colours)[16]) {
    if (images.empty()) throw std::invalid_argument("an icon without images");
    std::vector<std::vector<uint8_t>> encoded;
    for (const Canvas& canvas : images) {
        // The directory entry stores width and height in one byte each, hence the limit of 255.
        if (canvas.width != canvas.height || canvas.width < 1 || canvas.width > 255)
            throw std::invalid_argument("icon image not square or larger than 255 pixels");
        encoded.push_back(iconImage(canvas, colours));
    }

    std::vector<uint8_t> out;
    // ICONDIR, an ICONDIRENTRY for each image, then the images in the same order.
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(images.size()));
    // The first image follows the 6-byte directory header and its 16-byte entries; with three
    // images that is offset 54.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<uint8_t>(images[i].width));
        out.push_back(static_cast<uint8_t>(images[i].height));
        out.push_back(16);
        out.push_back(0);
        put16(out, 1);
        put16(out, 4);
        put32(out, static_cast<uint32_t>(encoded[i].size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(encoded[i].size());
    }
    for (const std::vector<uint8_t>& image : encoded)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

static void putBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// CRC-32 (ISO 3309, as PNG uses it), bit by bit.
static uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction yields all ones when the low bit is set and 0 otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

static uint32_t adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        // Reducing at each byte keeps both sums below 65521, so they cannot overflow and each fits
        // its 16-bit half of the result. The single byte 97 gives a = b = 98, that is 0x00620062.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// Length, type, data and the CRC of type and data.
static void putChunk(std::vector<uint8_t>& out, const char (&type)[5],
                     const std::vector<uint8_t>& data) {
    // The length counts the data alone, while the CRC below also covers the four type bytes.
    putBig32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    // Four characters only: the array's terminating zero must not reach the file.
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out.data() + typeAt, out.size() - typeAt));
}

std::vector<uint8_t> encodePng8(const Canvas& canvas, const Rgb* colours, int colourCount,
                                int transparentIndex) {
    if (colourCount < 1 || colourCount > 256) throw std::invalid_argument("bad colour count");
    // A negative index passes and means no transparent colour; no tRNS chunk is then written.
    if (transparentIndex >= colourCount) throw std::invalid_argument("bad transparent index");

    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(canvas.width));
    putBig32(header, static_cast<uint32_t>(canvas.height));
    header.insert(header.end(),
                  {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, filters, no interlace

    std::vector<uint8_t> palette;
    for (int i = 0; i < colourCount; ++i)
        palette.insert(palette.end(), {colours[i].red, colours[i].green, colours[i].blue});

    // Each row: filter type 0 (none), then one index a pixel.
    std::vector<uint8_t> raw;
    for (int y = 0; y < canvas.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < canvas.width; ++x) {
            const uint8_t index = pixelAt(canvas, x, y);
            if (index >= colourCount) throw std::invalid_argument("pixel outside the colours");
            raw.push_back(index);
        }
    }

    // zlib: deflate with a 32 K window, no dictionary; blocks of at most 65535 bytes.
    std::vector<uint8_t> zlib{0x78, 0x01};
    size_t at = 0;
    // The body runs at least once, so even empty data gets the final block that deflate needs. For
    // 70000 bytes it writes blocks of 65535 and 4465, and only the second carries the final flag.
    do {
        const size_t size = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + size == raw.size();
        // A stored block starts with the final flag and block type 0 in one byte, then the length
        // and its complement, low byte first. The 16-bit length is what limits the block size.
        zlib.insert(zlib.end(), {static_cast<uint8_t>(last ? 1 : 0), static_cast<uint8_t>(size),
                                 static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(~size),
                                 static_cast<uint8_t>(~size >> 8)});
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < raw.size());
    // The checksum covers the unpacked rows with their filter bytes, not the block headers, and is
    // big-endian unlike the block lengths.
    putBig32(zlib, adler32(raw));

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The chunk order matters: PNG requires IHDR first, PLTE before tRNS, both before IDAT, and
    // IEND last.
    putChunk(out, "IHDR", header);
    putChunk(out, "PLTE", palette);
    if (transparentIndex >= 0) {
        // One alpha a palette entry up to the transparent one; the rest are opaque.
        std::vector<uint8_t> alpha(static_cast<size_t>(transparentIndex) + 1, 255);
        alpha.back() = 0;
        putChunk(out, "tRNS", alpha);
    }
    putChunk(out, "IDAT", zlib);
    putChunk(out, "IEND", {});
    return out;
}
