// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/input/key_table.h"
#include "frontend/skin/skin_layout.h"
#include "gtk_skin_png.h"
#include "tools/resource_maker/icon_picture.h"
#include "tools/resource_maker/image_files.h"
#include "tools/resource_maker/skin_picture.h"
#include "tools/resource_maker/theme_icons.h"

namespace {

// Checks the committed skin and icon files in two ways: byte for byte against what the generators
// produce now, and by decoding them with small readers written here, so that a mistake shared by
// generator and file still shows. For each skin, SetUp runs the reader named in its SkinCase to
// fill one Picture, and the SkinFile tests then compare the colours at picture points with the
// layout and the key table. The icon is checked straight from its byte offsets. A resource that
// cannot be opened reads as no bytes, which fails these checks.
std::vector<uint8_t> readResource(const char* name) {
    std::ifstream in(std::string(ABACORE_RESOURCES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first: 36 04 gives 0x0436, or 1078. The checked at() throws beyond the end, so a short
// file fails the test instead of being read past its end.
uint32_t le16(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes.at(at) | bytes.at(at + 1) << 8;
}
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

// PNG numbers come high byte first: 00 00 01 27 is 295. Each byte is widened before its shift,
// because a promoted int would push a byte of 0x80 or more into the sign bit.
uint32_t be32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes.at(at)} << 24 | uint32_t{bytes.at(at + 1)} << 16 |
           uint32_t{bytes.at(at + 2)} << 8 | bytes.at(at + 3);
}

TEST(Resources, CommittedFilesEqualTheGeneratorsOutput) {
    EXPECT_EQ(readResource("skin.bmp"),
              encodeBitmap8(drawSkinPicture(windowsSkinPicture), skinColours, SkinColourCount));
    EXPECT_EQ(readResource("skin-gtk.png"),
              encodePng8(drawSkinPicture(gtkSkinPicture), skinColours, SkinColourCount));
    // The pictures go from small to large, the order in which the icon directory test below
    // expects 16, 32 and 48.
    EXPECT_EQ(readResource("icon.ico"),
              encodeIcon4({drawSmallIconPicture(), drawIconPicture(), drawLargeIconPicture()},
                          iconColours));
    for (int size : themeIconSizes) {
        const std::string name = "icons/abacore-" + std::to_string(size) + ".png";
        EXPECT_EQ(readResource(name.c_str()), encodeThemeIconPng(size)) << name;
    }
    // Kept in a variable so that begin() and end() belong to the same string; two calls would give
    // iterators of two different ones.
    const std::string svg = encodeThemeIconSvg();
    EXPECT_EQ(readResource("icons/abacore.svg"), std::vector<uint8_t>(svg.begin(), svg.end()));
}

TEST(Resources, TheEmbeddedGtkSkinIsTheCommittedFile) {
    EXPECT_EQ(std::vector<uint8_t>(gtkSkinPng, gtkSkinPng + gtkSkinPngSize),
              readResource("skin-gtk.png"));
}

// Other stays last, since Other + 1 sizes the table of counts below. Failure messages show the
// number, so "colour 2" is orange.
enum Colour { Grey, Black, Orange, Blue, White, Other };

// The match is exact, with no tolerance: BF 7F 3F packs to 0xBF7F3F and is Orange, while a channel
// one step off gives Other.
Colour colourOf(uint8_t red, uint8_t green, uint8_t blue) {
    switch (uint32_t{red} << 16 | uint32_t{green} << 8 | blue) {
    case 0xC0C0C0: return Grey;
    case 0x000000: return Black;
    case 0xBF7F3F: return Orange;
    case 0x3F3FBF: return Blue;
    case 0xFFFFFF: return White;
    default: return Other;
    }
}

// A skin file as read by the readers below: its colour table and each pixel's colour.
struct Picture {
    int width = 0, height = 0;
    // Pixels lie row by row from the top, left to right, whatever order the file uses;
    // SkinFile::at depends on that.
    std::vector<Colour> palette, pixels;
};

// Windows bitmap: 8 bits per pixel, bottom-up rows padded to 4 bytes, 256 colour entries.
void readBitmap(const std::vector<uint8_t>& bytes, int width, int height, Picture& picture) {
    // The unchecked indexing below needs this size first: a 14-byte file header, a 40-byte info
    // header and 256 colours of 4 bytes, 1078 in all. The readers return void because the ASSERT
    // macros need it, and so fill a Picture passed in.
    ASSERT_GE(bytes.size(), 14u + 40u + 1024u);
    ASSERT_EQ(bytes[0], 'B');
    ASSERT_EQ(bytes[1], 'M');
    ASSERT_EQ(le32(bytes, 14), 40u);               // BITMAPINFOHEADER
    ASSERT_EQ(le32(bytes, 18), uint32_t(width));   // width
    ASSERT_EQ(le32(bytes, 22), uint32_t(height));  // height, positive: bottom-up
    ASSERT_EQ(le16(bytes, 26), 1u);                // planes
    ASSERT_EQ(le16(bytes, 28), 8u);                // bits per pixel
    ASSERT_EQ(le32(bytes, 30), 0u);                // uncompressed
    ASSERT_EQ(le32(bytes, 46), 256u);              // colour table entries
    ASSERT_EQ(le32(bytes, 10), 14u + 40u + 1024u);
    // Rounds the row up to a multiple of 4: 231 pixels take 232 bytes, 295 take 296.
    const size_t stride = (size_t(width) + 3) & ~size_t{3};
    ASSERT_EQ(bytes.size(), 14u + 40u + 1024u + stride * size_t(height));
    // A table entry is stored blue, green, red and a fourth byte that is not looked at, so the
    // bytes are taken in reverse.
    for (size_t i = 0; i < 256; ++i)
        picture.palette.push_back(
            colourOf(bytes[54 + 4 * i + 2], bytes[54 + 4 * i + 1], bytes[54 + 4 * i]));
    // The top row is last in the file: with 463 rows, y = 0 reads stored row 462. The table has
    // 256 entries, so no index byte can fall outside it.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(
                picture.palette[bytes[1078 + size_t(height - 1 - y) * stride + size_t(x)]]);
    picture.width = width;
    picture.height = height;
}

// PNG of 8-bit palette indices whose image data is in stored deflate blocks, every row with
// filter type 0, as our encoder writes it. The chunks' CRCs are left to the ImageMagick test.
void readPng(const std::vector<uint8_t>& bytes, int width, int height, Picture& picture) {
    const std::vector<uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(bytes.size(), 8u);
    ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), signature);
    std::vector<uint8_t> zlib;
    std::vector<std::string> types;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the 12 added to
    // the size. IHDR at 8 with 13 bytes of data puts the next chunk at 33.
    for (size_t at = 8; at < bytes.size();) {
        const uint32_t size = be32(bytes, at);
        const std::string type(bytes.begin() + long(at + 4), bytes.begin() + long(at + 8));
        ASSERT_LE(at + 12 + size, bytes.size()) << type;
        const auto data = bytes.begin() + long(at + 8);
        types.push_back(type);
        if (type == "IHDR") {
            ASSERT_EQ(size, 13u);
            EXPECT_EQ(be32(bytes, at + 8), uint32_t(width));
            EXPECT_EQ(be32(bytes, at + 12), uint32_t(height));
            EXPECT_EQ(std::vector<uint8_t>(data + 8, data + 13),
                      (std::vector<uint8_t>{8, 3, 0, 0, 0}));  // 8 bits, palette, no interlace
        } else if (type == "PLTE") {
            // A whole number of red, green, blue triples keeps data[i + 2] within the chunk.
            ASSERT_EQ(size % 3, 0u);
            for (uint32_t i = 0; i < size; i += 3)
                picture.palette.push_back(colourOf(data[i], data[i + 1], data[i + 2]));
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), data, data + size);
        }
        at += 12 + size;
    }
    // The exact list also fixes the order and allows no second IDAT and no extra chunk.
    ASSERT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));

    std::vector<uint8_t> raw;
    ASSERT_GE(zlib.size(), 2u);
    // The zlib header, read as one big-endian number, must be a multiple of 31: 78 01 is 30721, or
    // 31 x 991.
    ASSERT_EQ((zlib[0] << 8 | zlib[1]) % 31, 0);
    size_t at = 2;
    // A stored block is a header byte, a 2-byte length, its complement and the bytes themselves.
    // With stored blocks only, each one starts on a byte boundary, so no bit reader is needed.
    for (bool last = false; !last;) {
        ASSERT_LE(at + 5, zlib.size());
        ASSERT_EQ(zlib[at] & 0x06, 0) << "a block that is not stored";
        last = zlib[at] & 1;
        const size_t size = le16(zlib, at + 1);
        // The second field is the length with its bits inverted: 0x0005 with 0xFFFA gives 0xFFFF.
        ASSERT_EQ(size ^ le16(zlib, at + 3), 0xFFFFu);
        ASSERT_LE(at + 5 + size, zlib.size());
        raw.insert(raw.end(), zlib.begin() + long(at + 5), zlib.begin() + long(at + 5 + size));
        at += 5 + size;
    }
    ASSERT_EQ(at + 4, zlib.size());  // the Adler-32, checked by the ImageMagick test
    // Each row has its filter byte in front: 295 x 463 makes 463 x 296 = 137048 bytes. A stored
    // block holds at most 65535, so that picture needs at least three.
    ASSERT_EQ(raw.size(), size_t(height) * (1 + size_t(width)));
    for (int y = 0; y < height; ++y) {
        const size_t row = size_t(y) * (1 + size_t(width));
        ASSERT_EQ(raw[row], 0) << "filter of row " << y;
        for (int x = 0; x < width; ++x) {
            const uint8_t index = raw[row + 1 + size_t(x)];
            // Unlike the bitmap's table, this palette may have fewer than 256 entries, so the
            // index is checked before use.
            ASSERT_LT(index, picture.palette.size());
            picture.pixels.push_back(picture.palette[index]);
        }
    }
    picture.width = width;
    picture.height = height;
}

// What each skin file should be, written out here rather than taken from the headers.
struct SkinCase {
    const char* file;
    // The reader for the file's format; both fill the same Picture, so the tests need not know
    // which format they are looking at.
    void (*read)(const std::vector<uint8_t>&, int, int, Picture&);
    SkinLayout layout;
    // A solid white block in picture coordinates, right and bottom exclusive; all zeros means
    // there is none.
    KeyBounds cursor;
};

// The display is 211 - 19 = 192 wide and 141 - 13 = 128 high; the cursor block is 8 x 14.
const SkinCase windowsCase{
    "skin.bmp", readBitmap, {231, 463, {19, 13, 211, 141}, 0}, {20, 13, 28, 27}};
// The display area 256 x 128: each LCD pixel 2 x 2; 32 columns of face on either side of the
// key area; no cursor beside the notice.
const SkinCase gtkCase{"skin-gtk.png", readPng, {295, 463, {19, 13, 275, 141}, 32}, {0, 0, 0, 0}};

bool operator==(const KeyBounds& a, const KeyBounds& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool operator==(const SkinLayout& a, const SkinLayout& b) {
    return a.width == b.width && a.height == b.height && a.display == b.display &&
           a.keyOffsetX == b.keyOffsetX;
}

// Ties the values written out above to the headers: a layout change has to be made in both places,
// or this fails.
TEST(SkinLayouts, AreTheOnesTheFilesAreCheckedFor) {
    EXPECT_TRUE(windowsSkin == windowsCase.layout);
    EXPECT_TRUE(gtkSkin == gtkCase.layout);
    EXPECT_TRUE(windowsSkinPicture.layout == windowsCase.layout);
    EXPECT_TRUE(windowsSkinPicture.cursor == windowsCase.cursor);
    EXPECT_TRUE(gtkSkinPicture.layout == gtkCase.layout);
    EXPECT_TRUE(gtkSkinPicture.cursor == gtkCase.cursor);
}

TEST(SkinLayouts, APicturePointFindsTheKeyDrawnThere) {
    for (const SkinCase* skin : {&windowsCase, &gtkCase}) {
        const SkinLayout& layout = skin->layout;
        SCOPED_TRACE(skin->file);
        for (uint8_t i = 0; i < keyCount; ++i) {
            const KeyBounds b = pictureBoundsOf(layout, keyRects[i].bounds);
            EXPECT_EQ(b.left, keyRects[i].bounds.left + layout.keyOffsetX);
            EXPECT_EQ(findKeyInPicture(layout, b.left, b.top), i);
            // Right and bottom are exclusive, so the last point belonging to the key is one less
            // in each direction.
            EXPECT_EQ(findKeyInPicture(layout, b.right - 1, b.bottom - 1), i);
            // Going from a table x to the picture and back must return the same x; b.left serves
            // only as a sample value.
            EXPECT_EQ(tableXOf(layout, pictureXOf(layout, b.left)), b.left);
        }
        // Left of F1 and right of F5, on their row.
        EXPECT_EQ(findKeyInPicture(layout, 6 + layout.keyOffsetX, 170), keyCount);
        // keyCount, one past the last index, is the answer for "no key".
        EXPECT_EQ(findKeyInPicture(layout, 223 + layout.keyOffsetX, 170), keyCount);
    }
}

// The committed skins, read with readers of their own: header facts and each pixel's colour.
class SkinFile : public ::testing::TestWithParam<SkinCase> {
protected:
    // An ASSERT in the reader leaves only the reader. This wrapper makes it fatal here too, and
    // gtest then skips the test body, which would otherwise index a half-filled picture.
    void SetUp() override {
        const SkinCase& skin = GetParam();
        ASSERT_NO_FATAL_FAILURE(
            skin.read(readResource(skin.file), skin.layout.width, skin.layout.height, picture));
    }

    // Callers keep x below the width: the bounds check covers only the whole index, and a larger x
    // would land in the next row.
    Colour at(int x, int y) const {
        return picture.pixels.at(size_t(y) * size_t(picture.width) + size_t(x));
    }

    // Right and bottom are exclusive, and an empty rectangle counts 0, so a skin without a cursor
    // needs no special case.
    int countIn(int left, int top, int right, int bottom, Colour colour) const {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) count += at(x, y) == colour;
        }
        return count;
    }

    const SkinLayout& layout() const { return GetParam().layout; }
    // Shifts table bounds into the picture without pictureBoundsOf, so these pixel checks do not
    // depend on that function.
    KeyBounds bounds(const KeyRect& key) const {
        const KeyBounds& b = key.bounds;
        const int32_t dx = layout().keyOffsetX;
        return {b.left + dx, b.top, b.right + dx, b.bottom};
    }
    bool insideDisplay(int x, int y) const { return contains(layout().display, x, y); }

    // The band of nine rows above a key where its second function and alpha character sit.
    bool aboveKey(const KeyRect& key, int x, int y) const {
        const KeyBounds b = bounds(key);
        return x >= b.left && x < b.right && y >= b.top - 9 && y < b.top;
    }

    Picture picture;
};

// gtest finds this by argument type and prints the file name instead of the struct's raw bytes.
void PrintTo(const SkinCase& skin, std::ostream* out) { *out << skin.file; }

INSTANTIATE_TEST_SUITE_P(Skins, SkinFile, ::testing::Values(windowsCase, gtkCase),
                         [](const ::testing::TestParamInfo<SkinCase>& skin) {
                             // Only a skin with columns beside the key area has a nonzero offset.
                             // Suffixes must be unique, so another skin would need a name of its
                             // own here.
                             return std::string(skin.param.layout.keyOffsetX ? "Gtk" : "Windows");
                         });

TEST_P(SkinFile, ColourTableHoldsOnlyTheFiveColoursAndAllFiveAreUsed) {
    // Goes through the whole table, including entries that no pixel uses.
    for (size_t i = 0; i < picture.palette.size(); ++i)
        EXPECT_NE(picture.palette[i], Other) << "entry " << i;
    int used[Other + 1] = {};
    for (Colour c : picture.pixels) ++used[c];
    for (Colour c : {Grey, Black, Orange, Blue, White}) EXPECT_GT(used[c], 0) << "colour " << c;
}

TEST_P(SkinFile, DisplayAreaIsBlackWithWhiteWritingInItsBands) {
    const KeyBounds& d = layout().display;
    const KeyBounds& cursor = GetParam().cursor;
    // Every pixel of the block must be white: 8 x 14 = 112 for the Windows skin, and 0 = 0 where
    // there is no cursor.
    EXPECT_EQ(countIn(cursor.left, cursor.top, cursor.right, cursor.bottom, White),
              (cursor.right - cursor.left) * (cursor.bottom - cursor.top));
    for (int y = d.top; y < d.bottom; ++y) {
        for (int x = d.left; x < d.right; ++x) {
            const Colour c = at(x, y);
            const bool band =
                (y >= 22 && y <= 33) || (y >= 43 && y <= 54) || (y >= 123 && y <= 135);
            // The cursor is already checked, and its rows 13 to 21 lie above the first band, where
            // white would fail the next line.
            if (contains(cursor, x, y)) continue;
            ASSERT_TRUE(c == Black || (c == White && band)) << "(" << x << ", " << y << ")";
        }
    }
    // The same bands as above with the end row exclusive: 22 to 33 becomes {22, 34}.
    for (auto [top, bottom] : {std::pair{22, 34}, {43, 55}, {123, 136}}) {
        EXPECT_GT(countIn(cursor.right + 1, top, d.right, bottom, White), 100)
            << "band from row " << top;
    }
    // Its frame: the rows and columns just outside are face grey.
    const int frameWidth = d.right - d.left + 2, frameHeight = d.bottom - d.top + 2;
    // Each strip is one pixel thick and takes in the corners, hence the 2 added: 194 x 130 around
    // the Windows display.
    EXPECT_EQ(countIn(d.left - 1, d.top - 1, d.right + 1, d.top, Grey), frameWidth);
    EXPECT_EQ(countIn(d.left - 1, d.bottom, d.right + 1, d.bottom + 1, Grey), frameWidth);
    EXPECT_EQ(countIn(d.left - 1, d.top - 1, d.left, d.bottom + 1, Grey), frameHeight);
    EXPECT_EQ(countIn(d.right, d.top - 1, d.right + 1, d.bottom + 1, Grey), frameHeight);
}

TEST_P(SkinFile, TheNoticeIsCentredInTheDisplayArea) {
    // Each band's writing has as many display columns free on its left as on its right, give
    // or take one.
    const KeyBounds& d = layout().display;
    for (auto [top, bottom] : {std::pair{22, 34}, {43, 55}, {123, 136}}) {
        // Both start at the opposite edge, so the first white pixel found replaces them.
        int first = d.right, last = d.left;
        for (int y = top; y < bottom; ++y)
            for (int x = GetParam().cursor.right; x < d.right; ++x)
                if (at(x, y) == White) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        // Margins run from the display's edges, not from the cursor: writing in columns 40 to 189
        // of 19 to 210 leaves 21 on each side. An odd number of free columns cannot be split
        // evenly, hence the 1.
        EXPECT_LE(std::abs((first - d.left) - (d.right - 1 - last)), 1) << "band from row " << top;
    }
}

TEST_P(SkinFile, TheSecondKeyIsOrangeAndTheAlphaKeyBlueEachWithItsLabel) {
    // Positions in keyRects, used again in the test of stray pixels below; reordering the table
    // means changing both.
    for (const auto& [index, fill] : {std::pair{9, Orange}, {12, Blue}}) {
        const KeyBounds b = bounds(keyRects[index]);
        const int area = (b.right - b.left) * (b.bottom - b.top);
        const int fillCount = countIn(b.left, b.top, b.right, b.bottom, fill);
        const int labelCount = countIn(b.left, b.top, b.right, b.bottom, Black);
        EXPECT_GT(labelCount, 10) << keyRects[index].label;
        // Fill and label together make up the whole area, so no third colour, not even grey, may
        // appear in these keys.
        EXPECT_EQ(fillCount + labelCount, area) << keyRects[index].label;
    }
}

TEST_P(SkinFile, EveryKeyShowsItsLabelsInTheirColours) {
    for (const KeyRect& key : keyRects) {
        const KeyBounds b = bounds(key);
        SCOPED_TRACE(key.label);
        EXPECT_GE(countIn(b.left + 2, b.top + 2, b.right - 2, b.bottom - 2, Black), 4);
        const bool hasSecond = key.second[0] != '\0';
        const bool hasAlpha = key.alpha[0] != '\0';
        // Compares two truths, so it fails both for a missing label and for colour above a key
        // that has none.
        EXPECT_EQ(countIn(b.left, b.top - 9, b.right, b.top, Orange) > 0, hasSecond);
        EXPECT_EQ(countIn(b.left, b.top - 9, b.right, b.top, Blue) > 0, hasAlpha);
        // The outer two pixels of each key stay free for the edge drawn at run time.
        EXPECT_EQ(countIn(b.left, b.top, b.right, b.top + 2, Black), 0);
        EXPECT_EQ(countIn(b.left, b.bottom - 2, b.right, b.bottom, Black), 0);
    }
}

TEST_P(SkinFile, NothingIsDrawnOutsideTheDisplayTheKeysAndTheirLabelBands) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Colour c = at(x, y);
            // Grey is allowed everywhere. White is not in any of the cases below, so outside the
            // display it always fails.
            if (c == Grey || insideDisplay(x, y)) continue;
            bool allowed = false;
            for (int i = 0; i < keyCount; ++i) {
                const KeyRect& key = keyRects[i];
                if (contains(bounds(key), x, y)) {
                    allowed = c == Black || (i == 9 && c == Orange) || (i == 12 && c == Blue);
                } else if (aboveKey(key, x, y)) {
                    allowed = (c == Orange && key.second[0] != '\0') ||
                              (c == Blue && key.alpha[0] != '\0');
                }
                // A point refused for one key may still be allowed by another, so the search goes
                // on until one accepts it; stopping here keeps a later key from overwriting that
                // answer.
                if (allowed) break;
            }
            ASSERT_TRUE(allowed) << "colour " << c << " at (" << x << ", " << y << ")";
        }
    }
}

// The icon file's directory: three images of 16 colours, 16, 32 and 48 pixels square, one
// after the other; each a header of twice its height, 16 colours, 4-bit rows and a 1-bit mask,
// every row padded to 4 bytes.
TEST(Resources, IconHolds16By16And32By32And48By48ImagesOf16ColoursWithTheirMasks) {
    const std::vector<uint8_t> icon = readResource("icon.ico");
    EXPECT_EQ(le16(icon, 2), 1u);  // type: icon
    ASSERT_EQ(le16(icon, 4), 3u);  // three images
    // Header 40, colours 16 x 4 = 64, then for each row its 4-bit pixels and its mask. At 32
    // pixels a row is 16 + 4 bytes, so 104 + 32 x 20 = 744; the other two come to 296 and 1640.
    const struct {
        uint32_t size, bytes;
    } images[] = {{16, 40 + 64 + 16 * (8 + 4)}, {32, 744}, {48, 40 + 64 + 48 * (24 + 8)}};
    // The images start after the 6-byte header and three 16-byte entries, at 54, and follow
    // without gaps at 350 and 1094.
    uint32_t offset = 6 + 3 * 16;
    for (size_t i = 0; i < 3; ++i) {
        const size_t entry = 6 + 16 * i;
        const uint32_t size = images[i].size;
        EXPECT_EQ(icon[entry], size);                       // width
        EXPECT_EQ(icon[entry + 1], size);                   // height
        EXPECT_EQ(icon[entry + 2], 16);                     // colours
        EXPECT_EQ(le16(icon, entry + 6), 4u);               // bits per pixel
        EXPECT_EQ(le32(icon, entry + 8), images[i].bytes);  // image bytes
        EXPECT_EQ(le32(icon, entry + 12), offset);          // image offset
        EXPECT_EQ(le32(icon, offset), 40u);
        EXPECT_EQ(le32(icon, offset + 4), size);
        EXPECT_EQ(le32(icon, offset + 8), 2 * size);  // colour bits and mask
        EXPECT_EQ(le16(icon, offset + 14), 4u);
        // The corners are transparent: the mask's first and last bits of the bottom and top
        // rows (the rows are stored bottom first).
        const uint32_t maskRowBytes = (size + 31) / 32 * 4;
        // The mask ends the image, so it is found by counting back from the end: for 16 pixels, 54
        // + 296 - 16 x 4 = 286.
        const size_t mask = offset + images[i].bytes - size * maskRowBytes;
        const size_t last = (size - 1) / 8;
        // The leftmost pixel is the highest bit of its byte, so pixel 15 is bit 0x01 of byte 1.
        const uint8_t lastBit = static_cast<uint8_t>(0x80 >> ((size - 1) % 8));
        for (size_t row : {size_t{0}, size_t{size - 1}}) {
            EXPECT_EQ(icon[mask + row * maskRowBytes] & 0x80, 0x80) << size << " row " << row;
            EXPECT_EQ(icon[mask + row * maskRowBytes + last] & lastBit, lastBit)
                << size << " row " << row;
        }
        offset += images[i].bytes;
    }
    // Nothing may follow the last image: 1094 + 1640 = 2734 bytes.
    EXPECT_EQ(icon.size(), offset);
}

}  // namespace
