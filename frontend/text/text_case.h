// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Comparisons of text without regard to case, as the command line, the key names and the
// headless runner's scripts and file names use them. Only the ASCII letters fold (A-Z to a-z),
// whatever the locale; every other byte must match as it is. A null text matches nothing.

#include <cstring>

inline char foldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// True when text begins with prefix (an empty prefix begins every text).
inline bool startsWithIgnoringCase(const char* text, const char* prefix) {
    if (!text || !prefix) return false;
    for (; *prefix; ++text, ++prefix)
        if (foldCase(*text) != foldCase(*prefix)) return false;  // also at the end of text
    return true;
}

inline bool equalIgnoringCase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (foldCase(*a) != foldCase(*b)) return false;
    return *a == *b;
}

// True when text ends with suffix.
inline bool endsWithIgnoringCase(const char* text, const char* suffix) {
    if (!text || !suffix) return false;
    size_t n = std::strlen(text), s = std::strlen(suffix);
    return n >= s && equalIgnoringCase(text + (n - s), suffix);
}
