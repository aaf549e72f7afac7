// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Our own bitmap fonts for the skin and the icon, and the drawing of text in them.
//
// Text is single-byte. Besides ASCII it uses the symbol codes below, and a run of characters
// between '{' and '}' is set as a superscript (smaller glyphs, raised): "SIN{-1}", "x{2}".
#pragma once

#include <cstdint>
#include <string_view>

#include "tools/resource_maker/canvas.h"

// Symbol codes, in both fonts where the labels need them.
constexpr char SymbolPi = '\x01';          // small Greek pi
constexpr char SymbolSquareRoot = '\x02';  // root sign with its bar
constexpr char SymbolAngle = '\x03';       // angle sign
constexpr char SymbolSpace = '\x04';       // open box that marks a blank
constexpr char SymbolStoreArrow = '\x05';  // filled triangle pointing right
constexpr char SymbolMultiply = '\x06';    // multiplication cross
constexpr char SymbolMinus = '\x07';       // minus sign, wider than the hyphen

// A glyph's rows run from the top of the font's cap height downwards; '#' is ink, '.' is
// paper. All rows of a glyph have the same length, its width; rows past the last given one
// are blank. Rows below the cap height are descenders.
struct Glyph {
    char code;
    const char* rows[9];
};

struct BitmapFont {
    const Glyph* glyphs;
    int glyphCount;
    int capHeight;       // rows from the top of a capital to the baseline
    int superscriptTop;  // row (relative to the cap top) of a superscript's top
};

// 5 x 7 capitals with lower case and descenders: key labels and the display's writing.
extern const BitmapFont keyFont;
// 3 x 5 capitals: the second-function and alpha labels above the keys.
extern const BitmapFont smallFont;

// Width in pixels of the text, one blank column between neighbouring glyphs.
// Throws std::invalid_argument for a character that the font lacks.
int textWidth(const BitmapFont& font, std::string_view text);

// Draws the text with its cap top at row top and its first column at x.
void drawText(Canvas& canvas, const BitmapFont& font, int x, int top, std::string_view text,
              uint8_t colour);
