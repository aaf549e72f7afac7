// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Readable names for the cases of parameterised tests, so that gtest and ctest list
// "Suite/Test/03_rom_first_rom_second" instead of a dump of the parameter's bytes.

#include <cstddef>
#include <string>
#include <string_view>

// The case's index (two digits, which keeps the names unique and in table order) and its
// text in letters, digits and underscores (every run of other characters one underscore, a
// minus sign before a digit "minus"), cut at 32 characters; an empty text is "empty".
inline std::string caseName(size_t index, std::string_view text) {
    std::string name;
    if (index < 10) name += '0';
    name += std::to_string(index);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    bool gap = true;
    for (size_t i = 0; i < text.size() && name.size() < 3 + 32; ++i) {
        const char c = text[i];
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c);
        if (c == '-' && i + 1 < text.size() && isDigit(text[i + 1])) {
            name += "_minus";
            gap = true;
        } else if (word) {
            if (gap) name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    if (name.size() == 2) name += "_empty";
    return name;
}
