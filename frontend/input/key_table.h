// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The 50 clickable keys of the calculator picture: their rectangles in client pixels of the
// main window, their key codes (8 x row + bit + 1 of the keypad matrix, 41 = ON) and the texts
// the picture shows on and above each key: the main label, the second function and the alpha
// character (empty when the key has none). Table order is the order of the hit test and of
// drawing. `name` is the short name by which the headless runner's scripts name the key
// ("up" for the up arrow, "*" for the multiply sign); it equals `label` where that is short.

#include <array>
#include <cstdint>

struct KeyBounds {
    int32_t left, top, right, bottom;  // inside: left <= x < right and top <= y < bottom
};

struct KeyRect {
    KeyBounds bounds;
    uint8_t code;
    const char* label;
    const char* second;
    const char* alpha;
    const char* name;
};

inline constexpr uint8_t keyCount = 50;  // also the rectangle index that names no key

inline constexpr bool contains(const KeyBounds& b, int32_t x, int32_t y) {
    return b.left <= x && x < b.right && b.top <= y && y < b.bottom;
}

inline constexpr std::array<KeyRect, keyCount> keyRects{{
    {{7, 161, 49, 180}, 53, "F1", "M1", "", "F1"},
    {{50, 161, 92, 180}, 52, "F2", "M2", "", "F2"},
    {{94, 161, 136, 180}, 51, "F3", "M3", "", "F3"},
    {{137, 161, 179, 180}, 50, "F4", "M4", "", "F4"},
    {{181, 161, 223, 180}, 49, "F5", "M5", "", "F5"},
    {{161, 185, 202, 204}, 4, "up arrow", "", "", "up"},
    {{203, 195, 221, 235}, 3, "right arrow", "", "", "right"},
    {{142, 195, 160, 235}, 2, "left arrow", "", "", "left"},
    {{161, 226, 202, 245}, 1, "down arrow", "", "", "down"},
    {{7, 193, 49, 212}, 54, "2nd", "", "", "2nd"},
    {{50, 193, 92, 212}, 55, "EXIT", "QUIT", "", "EXIT"},
    {{94, 193, 136, 212}, 56, "MORE", "MODE", "", "MORE"},
    {{7, 223, 49, 242}, 48, "ALPHA", "alpha", "", "ALPHA"},
    {{50, 223, 92, 242}, 40, "x-VAR", "LINK", "", "x-VAR"},
    {{94, 223, 136, 242}, 32, "DEL", "INS", "", "DEL"},
    {{7, 252, 49, 271}, 47, "GRAPH", "SOLVER", "", "GRAPH"},
    {{50, 252, 92, 271}, 39, "STAT", "SIMULT", "", "STAT"},
    {{94, 252, 136, 271}, 31, "PRGM", "POLY", "", "PRGM"},
    {{137, 252, 179, 271}, 23, "Custom", "CATALOG", "", "Custom"},
    {{181, 252, 223, 271}, 15, "CLEAR", "TOLER", "", "CLEAR"},
    {{7, 281, 49, 300}, 46, "LOG", "10 to the x", "A", "LOG"},
    {{50, 281, 92, 300}, 38, "SIN", "inverse SIN", "B", "SIN"},
    {{94, 281, 136, 300}, 30, "COS", "inverse COS", "C", "COS"},
    {{137, 281, 179, 300}, 22, "TAN", "inverse TAN", "D", "TAN"},
    {{181, 281, 223, 300}, 14, "^", "pi", "E", "^"},
    {{7, 310, 49, 329}, 45, "LN", "e to the x", "F", "LN"},
    {{50, 310, 92, 329}, 37, "EE", "x to the -1", "G", "EE"},
    {{94, 310, 136, 329}, 29, "(", "[", "H", "("},
    {{137, 310, 179, 329}, 21, ")", "]", "I", ")"},
    {{181, 310, 223, 329}, 13, "/", "CALC", "J", "/"},
    {{7, 340, 49, 359}, 44, "x^2", "square root", "K", "x^2"},
    {{50, 340, 92, 359}, 36, "7", "MATRX", "L", "7"},
    {{94, 340, 136, 359}, 28, "8", "VECTR", "M", "8"},
    {{137, 340, 179, 359}, 20, "9", "CPLX", "N", "9"},
    {{181, 340, 223, 359}, 12, "multiply sign", "MATH", "O", "*"},
    {{7, 369, 49, 388}, 43, ",", "angle sign", "P", ","},
    {{50, 369, 92, 388}, 35, "4", "CONS", "Q", "4"},
    {{94, 369, 136, 388}, 27, "5", "CONV", "R", "5"},
    {{137, 369, 179, 388}, 19, "6", "STRNG", "S", "6"},
    {{181, 369, 223, 388}, 11, "minus sign", "LIST", "T", "-"},
    {{7, 398, 49, 417}, 42, "STO>", "RCL", "=", "STO>"},
    {{50, 398, 92, 417}, 34, "1", "BASE", "U", "1"},
    {{94, 398, 136, 417}, 26, "2", "TEST", "V", "2"},
    {{137, 398, 179, 417}, 18, "3", "VARS", "W", "3"},
    {{181, 398, 223, 417}, 10, "+", "MEM", "X", "+"},
    {{7, 427, 49, 446}, 41, "ON", "OFF", "", "ON"},
    {{50, 427, 92, 446}, 33, "0", "CHAR", "Y", "0"},
    {{94, 427, 136, 446}, 25, ".", ":", "Z", "."},
    {{137, 427, 179, 446}, 17, "(-)", "ANS", "space sign", "(-)"},
    {{181, 427, 223, 446}, 9, "ENTER", "ENTRY", "", "ENTER"},
}};

// The index of the first key whose rectangle holds (x, y), or keyCount when none does.
inline constexpr uint8_t findKeyRect(int32_t x, int32_t y) {
    uint8_t index = 0;
    while (index < keyCount && !contains(keyRects[index].bounds, x, y)) ++index;
    return index;
}

// The index of the key with this name or label (case-insensitive), or keyCount.
uint8_t findKeyByName(const char* name);
// The index of the first key with this code, or keyCount.
uint8_t findKeyByCode(uint8_t code);
