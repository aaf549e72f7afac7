// The calculator picture (bitmap resource 102): the face, the display area with its notice,
// and the labels of every key of the key table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/resource_maker/canvas.h"

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr int SkinWidth = 231;
constexpr int SkinHeight = 463;

// Palette indices of the skin's five colours.
constexpr uint8_t SkinFace = 0;    // grey; the program swaps it for the system's 3-D face colour
constexpr uint8_t SkinBlack = 1;   // display area, main labels, arrows
constexpr uint8_t SkinOrange = 2;  // second functions, the 2nd key
constexpr uint8_t SkinBlue = 3;    // alpha characters, the ALPHA key
constexpr uint8_t SkinWhite = 4;   // writing in the display area
constexpr int SkinColourCount = 5;
extern const Rgb skinColours[SkinColourCount];

// The display area, both corners included; the LCD is stretched over it at run time.
constexpr int DisplayLeft = 19;
constexpr int DisplayTop = 13;
constexpr int DisplayRight = 210;
constexpr int DisplayBottom = 140;

// The notice that the display area shows when no usable ROM image was found.
constexpr std::string_view NoticeFirstLine = "Needs a TI-85 ROM image";
constexpr std::string_view NoticeSecondLine = "of version 10.0";
constexpr std::string_view CreditsLine = "Abacore 1.0 by the Abacore team";

// The text that the picture shows for a label of the key table, in the fonts' alphabet:
// descriptive labels ("inverse SIN", "square root") become their symbols.
std::string keySymbolText(std::string_view label);

// Draws the whole picture. Throws when a label does not fit its place.
Canvas drawSkinPicture();
