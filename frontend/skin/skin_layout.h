// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The geometry of the calculator pictures (skins): the picture's size, the display area over
// which the LCD is drawn, and where the key area sits. The key table (frontend/input/key_table.h)
// holds the keys in the Windows skin's coordinates; a skin whose key area is shifted sideways
// says so in keyOffsetX, and hit tests subtract it before they ask the table.
//
// The Windows skin stretches the 128 x 64 LCD over 192 x 128 pixels (every second column
// repeated); the GTK skin is the Windows skin widened by 64 columns so that its display area
// is 256 x 128, each LCD pixel a 2 x 2 block, with the key area moved right by half the
// widening: both stay centred as in the Windows skin.

#include <cstdint>

#include "frontend/input/key_table.h"

struct SkinLayout {
    int32_t width, height;  // of the whole picture
    KeyBounds display;      // the LCD's area: left <= x < right, top <= y < bottom
    int32_t keyOffsetX;     // picture x = key-table x + keyOffsetX
};

inline constexpr SkinLayout windowsSkin{231, 463, {19, 13, 19 + 192, 13 + 128}, 0};
inline constexpr SkinLayout gtkSkin{231 + 64, 463, {19, 13, 19 + 256, 13 + 128}, 32};

inline constexpr int32_t widthOf(const KeyBounds& b) { return b.right - b.left; }
inline constexpr int32_t heightOf(const KeyBounds& b) { return b.bottom - b.top; }

// Between a picture's x and the key table's x (y is the same in both).
inline constexpr int32_t tableXOf(const SkinLayout& skin, int32_t pictureX) {
    return pictureX - skin.keyOffsetX;
}
inline constexpr int32_t pictureXOf(const SkinLayout& skin, int32_t tableX) {
    return tableX + skin.keyOffsetX;
}

// A key table rectangle where the skin shows it.
inline constexpr KeyBounds pictureBoundsOf(const SkinLayout& skin, const KeyBounds& b) {
    return {pictureXOf(skin, b.left), b.top, pictureXOf(skin, b.right), b.bottom};
}

// The index of the key under a point of the picture, or keyCount when none is there.
inline constexpr uint8_t findKeyInPicture(const SkinLayout& skin, int32_t x, int32_t y) {
    return findKeyRect(tableXOf(skin, x), y);
}

// Every key lies inside its picture, below the display area.
inline constexpr bool keysFit(const SkinLayout& skin) {
    for (const KeyRect& key : keyRects) {
        const KeyBounds b = pictureBoundsOf(skin, key.bounds);
        if (b.left < 0 || b.right > skin.width || b.top < skin.display.bottom ||
            b.bottom > skin.height)
            return false;
    }
    return true;
}
static_assert(keysFit(windowsSkin) && keysFit(gtkSkin));
