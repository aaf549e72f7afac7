// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The calculator pictures: the Windows program's (bitmap resource 102) and the GTK program's,
// each with the face, the display area with its notice, and the labels of every key of the
// key table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/skin/skin_layout.h"
#include "tools/resource_maker/canvas.h"

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Palette indices of the skin's five colours.
constexpr uint8_t SkinFace = 0;    // grey; the program swaps it for the system's 3-D face colour
constexpr uint8_t SkinBlack = 1;   // display area, main labels, arrows
constexpr uint8_t SkinOrange = 2;  // second functions, the 2nd key
constexpr uint8_t SkinBlue = 3;    // alpha characters, the ALPHA key
constexpr uint8_t SkinWhite = 4;   // writing in the display area
constexpr int SkinColourCount = 5;
extern const Rgb skinColours[SkinColourCount];

// A skin to draw: its layout (frontend/skin/skin_layout.h) and the block cursor that its display
// area shows at the top left, in picture coordinates (none when empty).
struct SkinPicture {
    SkinLayout layout;
    KeyBounds cursor;
};

// The Windows program's skin.bmp: the LCD stretched to 192 x 128 at run time.
inline constexpr SkinPicture windowsSkinPicture{windowsSkin, {20, 13, 28, 27}};
// The GTK program's skin-gtk.png: the LCD in 2 x 2 blocks, the notice without a cursor (a white
// block beside it reads as a fault of the picture at the larger scales).
inline constexpr SkinPicture gtkSkinPicture{gtkSkin, {0, 0, 0, 0}};

// The notice that the display area shows when no usable ROM image was found.
constexpr std::string_view NoticeFirstLine = "Needs a TI-85 ROM image";
constexpr std::string_view NoticeSecondLine = "of version 10.0";
constexpr std::string_view CreditsLine = "Abacore 1.0 by the Abacore team";

// The text that the picture shows for a label of the key table, in the fonts' alphabet:
// descriptive labels ("inverse SIN", "square root") become their symbols.
std::string keySymbolText(std::string_view label);

// Draws the whole picture: the face, the display area with the cursor, the notice and the
// credits, and every key's labels where the layout puts the key. Throws when a label does
// not fit its place.
Canvas drawSkinPicture(const SkinPicture& skin);
