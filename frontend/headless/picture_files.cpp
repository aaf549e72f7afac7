#include "frontend/headless/picture_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/lcd_picture.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool endsWith(const char* name, const char* extension) {
    size_t n = std::strlen(name), e = std::strlen(extension);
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
    const uint32_t width = lcdWidth * scale, height = lcdHeight * scale, rowBytes = (width + 7) / 8;
    Bytes rows(size_t{rowBytes} * height);
    expandLcdBits(picture, width, height, rows.data(), rowBytes);
    return rows;
}

void putBig32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void putChunk(Bytes& out, const char* type, const Bytes& data) {
    putBig32(out, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBig32(out, crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes storedZlib(const Bytes& raw) {
    Bytes out{0x78, 0x01};
    size_t at = 0;
    do {
        size_t n = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(~n));
        out.push_back(uint8_t(~n >> 8));
        out.insert(out.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    putBig32(out, adler32(raw.data(), raw.size()));
    return out;
}

Bytes png(const uint8_t (&picture)[lcdBytes], unsigned scale) {
    const uint32_t width = lcdWidth * scale, height = lcdHeight * scale, rowBytes = (width + 7) / 8;
    Bytes rows = scaledRows(picture, scale);
    Bytes raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), rows.begin() + long(y * rowBytes),
                   rows.begin() + long((y + 1) * rowBytes));
    }
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(),
                  {1, 0, 0, 0, 0});  // 1 bit, greyscale, deflate, no filter, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", {});
    return out;
}

// In PBM a set bit is black, so the lit pixels' bits are inverted.
Bytes pbm(const uint8_t (&picture)[lcdBytes], unsigned scale) {
    std::string header =
        "P4\n" + std::to_string(lcdWidth * scale) + " " + std::to_string(lcdHeight * scale) + "\n";
    Bytes out(header.begin(), header.end());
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
            bytes = png(picture, scale);
            break;
        case PictureFormat::Pbm:
            bytes = pbm(picture, scale);
            break;
        case PictureFormat::None:
            return false;
    }
    std::FILE* file = std::fopen(fileName, "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t adler32(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}
