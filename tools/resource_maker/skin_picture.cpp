// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/resource_maker/skin_picture.h"

#include <stdexcept>

#include "frontend/input/key_table.h"
#include "tools/resource_maker/bitmap_font.h"

const Rgb skinColours[SkinColourCount] = {
    {192, 192, 192}, {0, 0, 0}, {191, 127, 63}, {63, 63, 191}, {255, 255, 255}};

std::string keySymbolText(std::string_view label) {
    struct Symbol {
        std::string_view label;
        std::string_view text;
    };
    static const Symbol symbols[] = {
        {"10 to the x", "10{x}"},
        {"inverse SIN", "SIN{-1}"},
        {"inverse COS", "COS{-1}"},
        {"inverse TAN", "TAN{-1}"},
        {"e to the x", "e{x}"},
        {"x to the -1", "x{-1}"},
        {"x^2", "x{2}"},
        {"pi", std::string_view(&SymbolPi, 1)},
        {"square root", std::string_view(&SymbolSquareRoot, 1)},
        {"angle sign", std::string_view(&SymbolAngle, 1)},
        {"space sign", std::string_view(&SymbolSpace, 1)},
        {"multiply sign", std::string_view(&SymbolMultiply, 1)},
        {"minus sign", std::string_view(&SymbolMinus, 1)},
        {"STO>", "STO\x05"},
    };
    for (const Symbol& symbol : symbols) {
        if (symbol.label == label) return std::string(symbol.text);
    }
    return std::string(label);
}

// Rows between a key's top and the cap top of the labels above it. Superscripts reach two
// rows higher, the small font's descenders down to the row above the key.
constexpr int LabelRaise = 7;
// Blank columns between a second function and the alpha character beside it.
constexpr int LabelGap = 4;

static void fail(const KeyRect& key, std::string_view what) {
    throw std::runtime_error("key \"" + std::string(key.label) + "\": " + std::string(what));
}

// Draws text in its colour and checks that it stays within left <= x < right.
static void placeText(Canvas& canvas, const BitmapFont& font, const KeyRect& key, int x, int top,
                      int left, int right, const std::string& text, uint8_t colour) {
    if (x < left || x + textWidth(font, text) > right) fail(key, "label too wide for its place");
    drawText(canvas, font, x, top, text, colour);
}

// Arrow keys: a head of nine pixels' span with a shaft of three, eleven pixels long,
// centred in the key's rectangle b and pointing its way.
static void drawArrow(Canvas& canvas, const KeyBounds& b, int alongX, int alongY) {
    const int centreX = (b.left + b.right - 1) / 2;
    const int centreY = (b.top + b.bottom - 1) / 2;
    for (int step = 0; step <= 10; ++step) {
        const int halfSpan = step <= 4 ? step : 1;
        const int along = 5 - step;  // from the tip backwards
        for (int across = -halfSpan; across <= halfSpan; ++across) {
            const int x = centreX + along * alongX + across * alongY;
            const int y = centreY + along * alongY + across * alongX;
            setPixel(canvas, x, y, SkinBlack);
        }
    }
}

// The key with its labels, its rectangle at b in the picture.
static void drawKey(Canvas& canvas, const KeyRect& key, const KeyBounds& b) {
    const std::string_view label = key.label;
    if (label == "2nd") fillRect(canvas, b.left, b.top, b.right, b.bottom, SkinOrange);
    if (label == "ALPHA") fillRect(canvas, b.left, b.top, b.right, b.bottom, SkinBlue);

    if (label == "up arrow") {
        drawArrow(canvas, b, 0, -1);
    } else if (label == "down arrow") {
        drawArrow(canvas, b, 0, 1);
    } else if (label == "left arrow") {
        drawArrow(canvas, b, -1, 0);
    } else if (label == "right arrow") {
        drawArrow(canvas, b, 1, 0);
    } else {
        // Main label centred in the key, capitals vertically centred; DrawEdge takes the
        // outer two pixels of the rectangle at run time.
        const std::string text = keySymbolText(label);
        const int width = textWidth(keyFont, text);
        const int x = b.left + (b.right - b.left - width) / 2;
        const int top = b.top + (b.bottom - b.top - keyFont.capHeight) / 2;
        placeText(canvas, keyFont, key, x, top, b.left + 2, b.right - 2, text, SkinBlack);
    }

    // Second function (orange) and alpha character (blue) above the key, side by side and
    // centred as a pair, so that each pair reads as belonging to the key below it.
    const int top = b.top - LabelRaise;
    const std::string second = keySymbolText(key.second);
    const std::string alpha = keySymbolText(key.alpha);
    const int secondWidth = second.empty() ? 0 : textWidth(smallFont, second);
    const int alphaWidth = alpha.empty() ? 0 : textWidth(smallFont, alpha);
    const int gap = !second.empty() && !alpha.empty() ? LabelGap : 0;
    const int x = b.left + (b.right - b.left - (secondWidth + gap + alphaWidth)) / 2;
    if (!second.empty()) {
        placeText(canvas, smallFont, key, x, top, b.left, b.right, second, SkinOrange);
    }
    if (!alpha.empty()) {
        placeText(canvas, smallFont, key, x + secondWidth + gap, top, b.left, b.right, alpha,
                  SkinBlue);
    }
}

// One line of the display's writing, centred, with its cap top at row top.
static void drawDisplayLine(Canvas& canvas, const KeyBounds& display, std::string_view text,
                            int top) {
    const int width = textWidth(keyFont, text);
    const int displayWidth = widthOf(display);
    if (width > displayWidth - 4) throw std::runtime_error("display line too wide");
    drawText(canvas, keyFont, display.left + (displayWidth - width) / 2, top, text, SkinWhite);
}

Canvas drawSkinPicture(const SkinPicture& skin) {
    const SkinLayout& layout = skin.layout;
    Canvas canvas = makeCanvas(layout.width, layout.height, SkinFace);

    // The display area: black, with the block cursor at its top-left corner (when the skin has
    // one), the notice in the bands of rows 22-33 and 43-54 and the credits in rows 123-135.
    const KeyBounds& display = layout.display;
    fillRect(canvas, display.left, display.top, display.right, display.bottom, SkinBlack);
    const KeyBounds& cursor = skin.cursor;
    fillRect(canvas, cursor.left, cursor.top, cursor.right, cursor.bottom, SkinWhite);
    drawDisplayLine(canvas, display, NoticeFirstLine, display.top + 11);
    drawDisplayLine(canvas, display, NoticeSecondLine, display.top + 32);
    drawDisplayLine(canvas, display, CreditsLine, display.top + 113);

    for (const KeyRect& key : keyRects) drawKey(canvas, key, pictureBoundsOf(layout, key.bounds));
    return canvas;
}
