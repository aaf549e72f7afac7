#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/key_table.h"
#include "tools/resource_maker/icon_picture.h"
#include "tools/resource_maker/image_files.h"
#include "tools/resource_maker/skin_picture.h"

namespace {

std::vector<uint8_t> readResource(const char* name) {
    std::ifstream in(std::string(ABACORE_RESOURCES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le16(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes.at(at) | bytes.at(at + 1) << 8;
}
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

TEST(Resources, CommittedFilesEqualTheGeneratorsOutput) {
    EXPECT_EQ(readResource("skin.bmp"),
              encodeBitmap8(drawSkinPicture(), skinColours, SkinColourCount));
    EXPECT_EQ(readResource("icon.ico"), encodeIcon4(drawIconPicture(), iconColours));
}

enum Colour { Grey, Black, Orange, Blue, White, Other };

// The committed skin, read with a reader of its own: header facts and each pixel's colour.
class SkinFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bytes = readResource("skin.bmp");
        ASSERT_GE(bytes.size(), 14u + 40u + 1024u);
        ASSERT_EQ(bytes[0], 'B');
        ASSERT_EQ(bytes[1], 'M');
        ASSERT_EQ(le32(bytes, 14), 40u);   // BITMAPINFOHEADER
        ASSERT_EQ(le32(bytes, 18), 231u);  // width
        ASSERT_EQ(le32(bytes, 22), 463u);  // height, positive: bottom-up
        ASSERT_EQ(le16(bytes, 26), 1u);    // planes
        ASSERT_EQ(le16(bytes, 28), 8u);    // bits per pixel
        ASSERT_EQ(le32(bytes, 30), 0u);    // uncompressed
        ASSERT_EQ(le32(bytes, 46), 256u);  // colour table entries
        ASSERT_EQ(le32(bytes, 10), 14u + 40u + 1024u);
        ASSERT_EQ(bytes.size(), 14u + 40u + 1024u + 232u * 463u);
    }

    static Colour colourOfEntry(uint8_t index) {
        const size_t at = 54 + 4 * size_t{index};
        const uint32_t rgb =
            uint32_t{bytes[at + 2]} << 16 | uint32_t{bytes[at + 1]} << 8 | bytes[at];
        switch (rgb) {
            case 0xC0C0C0:
                return Grey;
            case 0x000000:
                return Black;
            case 0xBF7F3F:
                return Orange;
            case 0x3F3FBF:
                return Blue;
            case 0xFFFFFF:
                return White;
            default:
                return Other;
        }
    }

    static Colour at(int x, int y) {
        return colourOfEntry(bytes[1078 + size_t(462 - y) * 232 + size_t(x)]);
    }

    static bool insideDisplay(int x, int y) { return x >= 19 && x <= 210 && y >= 13 && y <= 140; }

    // The band of nine rows above a key where its second function and alpha character sit.
    static bool aboveKey(const KeyRect& key, int x, int y) {
        const KeyBounds& b = key.bounds;
        return x >= b.left && x < b.right && y >= b.top - 9 && y < b.top;
    }

    static int countIn(int left, int top, int right, int bottom, Colour colour) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) count += at(x, y) == colour;
        }
        return count;
    }

    static inline std::vector<uint8_t> bytes;
};

TEST_F(SkinFile, ColourTableHoldsOnlyTheFiveColoursAndAllFiveAreUsed) {
    for (int i = 0; i < 256; ++i) EXPECT_NE(colourOfEntry(uint8_t(i)), Other) << "entry " << i;
    int used[Other + 1] = {};
    for (int y = 0; y < 463; ++y) {
        for (int x = 0; x < 231; ++x) ++used[at(x, y)];
    }
    for (Colour c : {Grey, Black, Orange, Blue, White}) EXPECT_GT(used[c], 0) << "colour " << c;
}

TEST_F(SkinFile, DisplayAreaIsBlackWithWhiteWritingInItsBands) {
    EXPECT_EQ(countIn(20, 13, 28, 27, White), 8 * 14);  // the block
    for (int y = 13; y <= 140; ++y) {
        for (int x = 19; x <= 210; ++x) {
            const Colour c = at(x, y);
            const bool block = x >= 20 && x <= 27 && y <= 26;
            const bool band =
                (y >= 22 && y <= 33) || (y >= 43 && y <= 54) || (y >= 123 && y <= 135);
            if (block) continue;
            ASSERT_TRUE(c == Black || (c == White && band)) << "(" << x << ", " << y << ")";
        }
    }
    for (auto [top, bottom] : {std::pair{22, 34}, {43, 55}, {123, 136}}) {
        EXPECT_GT(countIn(29, top, 211, bottom, White), 100) << "band from row " << top;
    }
    // Its frame: the rows and columns just outside are face grey.
    EXPECT_EQ(countIn(18, 12, 212, 13, Grey), 194);
    EXPECT_EQ(countIn(18, 141, 212, 142, Grey), 194);
    EXPECT_EQ(countIn(18, 12, 19, 142, Grey), 130);
    EXPECT_EQ(countIn(211, 12, 212, 142, Grey), 130);
}

TEST_F(SkinFile, TheSecondKeyIsOrangeAndTheAlphaKeyBlueEachWithItsLabel) {
    for (const auto& [index, fill] : {std::pair{9, Orange}, {12, Blue}}) {
        const KeyBounds& b = keyRects[index].bounds;
        const int area = (b.right - b.left) * (b.bottom - b.top);
        const int fillCount = countIn(b.left, b.top, b.right, b.bottom, fill);
        const int labelCount = countIn(b.left, b.top, b.right, b.bottom, Black);
        EXPECT_GT(labelCount, 10) << keyRects[index].label;
        EXPECT_EQ(fillCount + labelCount, area) << keyRects[index].label;
    }
}

TEST_F(SkinFile, EveryKeyShowsItsLabelsInTheirColours) {
    for (const KeyRect& key : keyRects) {
        const KeyBounds& b = key.bounds;
        SCOPED_TRACE(key.label);
        EXPECT_GE(countIn(b.left + 2, b.top + 2, b.right - 2, b.bottom - 2, Black), 4);
        const bool hasSecond = key.second[0] != '\0';
        const bool hasAlpha = key.alpha[0] != '\0';
        EXPECT_EQ(countIn(b.left, b.top - 9, b.right, b.top, Orange) > 0, hasSecond);
        EXPECT_EQ(countIn(b.left, b.top - 9, b.right, b.top, Blue) > 0, hasAlpha);
        // The outer two pixels of each key stay free for the edge drawn at run time.
        EXPECT_EQ(countIn(b.left, b.top, b.right, b.top + 2, Black), 0);
        EXPECT_EQ(countIn(b.left, b.bottom - 2, b.right, b.bottom, Black), 0);
    }
}

TEST_F(SkinFile, NothingIsDrawnOutsideTheDisplayTheKeysAndTheirLabelBands) {
    for (int y = 0; y < 463; ++y) {
        for (int x = 0; x < 231; ++x) {
            const Colour c = at(x, y);
            if (c == Grey || insideDisplay(x, y)) continue;
            bool allowed = false;
            for (int i = 0; i < keyCount; ++i) {
                const KeyRect& key = keyRects[i];
                if (contains(key.bounds, x, y)) {
                    allowed = c == Black || (i == 9 && c == Orange) || (i == 12 && c == Blue);
                } else if (aboveKey(key, x, y)) {
                    allowed = (c == Orange && key.second[0] != '\0') ||
                              (c == Blue && key.alpha[0] != '\0');
                }
                if (allowed) break;
            }
            ASSERT_TRUE(allowed) << "colour " << c << " at (" << x << ", " << y << ")";
        }
    }
}

TEST(Resources, IconIsOne32By32ImageOf16ColoursWithItsMask) {
    const std::vector<uint8_t> icon = readResource("icon.ico");
    ASSERT_EQ(icon.size(), 6u + 16u + 40u + 64u + 512u + 128u);
    EXPECT_EQ(le16(icon, 2), 1u);     // type: icon
    EXPECT_EQ(le16(icon, 4), 1u);     // one image
    EXPECT_EQ(icon[6], 32);           // width
    EXPECT_EQ(icon[7], 32);           // height
    EXPECT_EQ(icon[8], 16);           // colours
    EXPECT_EQ(le16(icon, 12), 4u);    // bits per pixel
    EXPECT_EQ(le32(icon, 14), 744u);  // image bytes
    EXPECT_EQ(le32(icon, 18), 22u);   // image offset
    EXPECT_EQ(le32(icon, 22), 40u);
    EXPECT_EQ(le32(icon, 26), 32u);
    EXPECT_EQ(le32(icon, 30), 64u);  // colour bits and mask
    EXPECT_EQ(le16(icon, 36), 4u);
    // The corners are transparent: the mask's first and last bits of the top and bottom rows.
    const size_t mask = 22 + 40 + 64 + 512;
    EXPECT_EQ(icon[mask] & 0x80, 0x80);
    EXPECT_EQ(icon[mask + 127] & 0x01, 0x01);
}

}  // namespace
