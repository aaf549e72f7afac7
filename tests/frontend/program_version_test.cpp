// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The version line and the Windows command line's --version.
#include <gtest/gtest.h>

#include "frontend/startup/program_version.h"

namespace {

TEST(ProgramVersion, LineNamesTheProgramAndItsVersion) {
    EXPECT_STREQ(programVersionLine, "Abacore 1.0");
}

TEST(ProgramVersion, AWordOfTheCommandLineAsksForIt) {
    for (const char* text :
         {"--version", "--VERSION", "/rom:a.bin --version", "--version /ram:b", "\t--Version\r\n"})
        EXPECT_TRUE(commandLineAsksForVersion(text)) << text;
    // Near misses, each by a different route: "--versions" and "--versio" are one letter off,
    // while "/rom:--version" and "x--version" hold the whole option but not as a word of its own,
    // so a plain substring search would fail here.
    for (const char* text :
         {"", "-version", "--versions", "/rom:--version", "x--version", "--versio", "/version"})
        EXPECT_FALSE(commandLineAsksForVersion(text)) << text;
    EXPECT_FALSE(commandLineAsksForVersion(nullptr));
}

}  // namespace
