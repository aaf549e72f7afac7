// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The comparisons without regard to case: ASCII letters fold, nothing else does, whatever the
// locale, and text of different lengths never matches.
#include <gtest/gtest.h>

#include <clocale>

#include "frontend/text/text_case.h"

namespace {

struct TextCase {
    const char* text;
    const char* other;
    bool startsWith, equal, endsWith;
};

// startsWith: text begins with other; endsWith: text ends with other.
const TextCase textCases[] = {
    {"/ROM:a.bin", "/rom:", true, false, false},
    {"/rom:", "/RoM:", true, true, true},
    {"/ro", "/rom:", false, false, false},  // the text ends first
    {"", "", true, true, true},
    {"abc", "", true, false, true},
    {"", "a", false, false, false},
    {"SHOT.PNG", ".png", false, false, true},
    {"png", ".png", false, false, false},
    {"Enter", "ENTER", true, true, true},
    {"Ente", "Enter", false, false, false},
    {"Enter", "Ente", true, false, false},
    {"[x]", "{X}", false, false, false},  // 0x5B and 0x7B differ by the case bit only
    {"@", "`", false, false, false},
    {"\xC4pfel", "\xE4PFEL", false, false, false},  // Latin-1 letters are left as they are
    {"\xC4pfel", "\xC4PFEL", true, true, true},
};

TEST(TextCase, ComparesFoldingOnlyAsciiLetters) {
    for (const char* locale : {"C", "C.UTF-8", "en_US.ISO-8859-1"}) {
        const bool haveLocale = std::setlocale(LC_ALL, locale) != nullptr;
        for (const TextCase& c : textCases) {
            SCOPED_TRACE(testing::Message() << '"' << c.text << "\" and \"" << c.other << "\" in "
                                            << (haveLocale ? locale : "C"));
            EXPECT_EQ(startsWithIgnoringCase(c.text, c.other), c.startsWith);
            EXPECT_EQ(equalIgnoringCase(c.text, c.other), c.equal);
            EXPECT_EQ(equalIgnoringCase(c.other, c.text), c.equal);
            EXPECT_EQ(endsWithIgnoringCase(c.text, c.other), c.endsWith);
        }
    }
    std::setlocale(LC_ALL, "C");
}

TEST(TextCase, ANullTextMatchesNothing) {
    for (const char* other : {"", "a"}) {
        EXPECT_FALSE(startsWithIgnoringCase(nullptr, other));
        EXPECT_FALSE(startsWithIgnoringCase(other, nullptr));
        EXPECT_FALSE(equalIgnoringCase(nullptr, other));
        EXPECT_FALSE(equalIgnoringCase(other, nullptr));
        EXPECT_FALSE(endsWithIgnoringCase(nullptr, other));
        EXPECT_FALSE(endsWithIgnoringCase(other, nullptr));
    }
}

}  // namespace
