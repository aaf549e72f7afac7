// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstring>

#include "frontend/startup/arguments.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"

namespace {

// Passes argument arrays to applyFileOptions and reads the outcome back through the global ROM and
// state file names, which is why both resets come first.
TEST(Arguments, FileOptionsAreReadAsOneCommandLineAndTheRestIsLeft) {
    resetHardware();  // the default file names
    resetMachineFiles();
    const char* arguments[] = {"--scale", "2",        "/ROM:a.bin", "/other",
                               "word",    "/ram:b/c", "/rom:d"};
    EXPECT_TRUE(isFileOption(arguments[2]));
    EXPECT_FALSE(isFileOption(arguments[3]));
    EXPECT_FALSE(isFileOption("/rom"));
    EXPECT_FALSE(isFileOption(nullptr));
    CommandLineResult result = applyFileOptions(7, arguments);
    // "/ROM:a.bin" and "/rom:d" both name the ROM: the prefix matches in either case and the later
    // option wins.
    EXPECT_STREQ(romFileName(), "d");
    EXPECT_STREQ(stateFileName(), "b");  // a value still ends at "/"
    EXPECT_FALSE(result.romNameTooLong || result.stateNameTooLong);

    // With 260 characters the name is refused whole, not cut short, so "b" from the first call
    // must still stand.
    std::string tooLong = "/ram:" + std::string(260, 'n');
    const char* longArguments[] = {tooLong.c_str()};
    EXPECT_TRUE(applyFileOptions(1, longArguments).stateNameTooLong);
    EXPECT_STREQ(stateFileName(), "b");
}

}  // namespace
