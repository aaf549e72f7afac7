// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's scale for a DPI, and client points taken back to the picture: every client
// pixel of a scaled window lands on the picture pixel whose block holds it, and the key under
// it is the key under that picture pixel.
#include <gtest/gtest.h>

#include "frontend/input/key_table.h"
#include "frontend/skin/skin_layout.h"
#include "frontend/skin/window_scale.h"

namespace {

TEST(WindowScale, IsTheNearestWholeMultipleOf96DpiHalvesDown) {
    const struct {
        uint32_t dpi;
        int32_t scale;
    } cases[] = {{0, 1},   {72, 1},  {96, 1},  {120, 1}, {144, 1}, {145, 2},
                 {168, 2}, {192, 2}, {240, 2}, {241, 3}, {288, 3}, {384, 4}};
    for (const auto& c : cases) EXPECT_EQ(scaleForDpi(c.dpi), c.scale) << c.dpi << " DPI";
}

TEST(WindowScale, ClientPointsFallInTheirPixelsBlock) {
    for (int32_t scale = 1; scale <= 4; ++scale) {
        for (int32_t client = -3 * scale; client < 3 * scale; ++client) {
            const int32_t picture = pictureCoordinate(client, scale);
            EXPECT_LE(picture * scale, client) << client << " at scale " << scale;
            EXPECT_GT((picture + 1) * scale, client) << client << " at scale " << scale;
        }
    }
}

TEST(WindowScale, AClickAtTwiceAKeysPointsFindsThatKey) {
    for (const KeyRect& key : keyRects) {
        const KeyBounds& b = key.bounds;
        for (int32_t scale = 2; scale <= 3; ++scale) {
            // The corners of the key's scaled rectangle, inside and just outside.
            const int32_t left = b.left * scale, top = b.top * scale;
            const int32_t right = b.right * scale - 1, bottom = b.bottom * scale - 1;
            const uint8_t inside =
                findKeyRect(pictureCoordinate(left, scale), pictureCoordinate(top, scale));
            EXPECT_EQ(keyRects[inside].code, key.code) << key.name << " at scale " << scale;
            EXPECT_EQ(keyRects[findKeyRect(pictureCoordinate(right, scale),
                                           pictureCoordinate(bottom, scale))]
                          .code,
                      key.code)
                << key.name << " at scale " << scale;
            EXPECT_NE(
                findKeyRect(pictureCoordinate(left - 1, scale), pictureCoordinate(top, scale)),
                inside)
                << key.name << ": the point left of it at scale " << scale;
        }
    }
}

}  // namespace
