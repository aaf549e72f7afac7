// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/session/illegal_opcode_report.h"
#include "frontend/startup/command_line.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"
#include "tests/test_names.h"

namespace {

// Checks how command-line text becomes the ROM and state file names, and how an over-long name or
// an illegal opcode is put into words for the user. The parsing tests read the outcome back
// through romFileName() and stateFileName(); those names persist between calls, so the tests that
// expect default names reset the hardware first. The too-long flags travel in parseCommandLine's
// result and are handed on to the notice formatter. The opcode report stands apart and needs only
// a program counter.
struct CommandLineCase {
    std::string text;
    std::string rom;
    std::string ram;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, SetsTheFileNames) {
    const CommandLineCase& c = GetParam();
    // An option missing from the text leaves its file name alone, so without the reset a row such
    // as "/rom:first /rom:second" would see the state name set by an earlier row.
    resetHardware();  // the default file names
    resetMachineFiles();
    parseCommandLine(c.text.c_str());
    EXPECT_EQ(romFileName(), c.rom);
    EXPECT_EQ(stateFileName(), c.ram);
}

// The two sides of the length limit: a value of 259 characters is taken, one of 260 is skipped and
// the name set before it stays.
const std::string name259(259, 'n');
const std::string name260(260, 'n');

// A value ends at white space or at the next slash, so "/rom:a.bin/ram:b.bin" gives two names,
// while backslashes and a further colon stay part of it. Quotes do not group words: the quoted "my
// rom.bin" yields just the opening quote and my. An empty value still replaces the default, and
// the last value that fits wins.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommandLineTest,
    ::testing::Values(CommandLineCase{"", "Ti85rom.bin", "Ti85stat.bin"},
                      CommandLineCase{"/rom:a.bin /ram:b.bin", "a.bin", "b.bin"},
                      CommandLineCase{"/ROM:a.bin /Ram:b.bin", "a.bin", "b.bin"},
                      CommandLineCase{"/rom:first /rom:second", "second", "Ti85stat.bin"},
                      CommandLineCase{"/rom:a.bin/ram:b.bin", "a.bin", "b.bin"},
                      CommandLineCase{"/rom:", "", "Ti85stat.bin"},
                      CommandLineCase{"/rom: x.bin", "", "Ti85stat.bin"},
                      CommandLineCase{"/rom:a\tb /ram:c\nd", "a", "c"},
                      CommandLineCase{"/rom:a\rb", "a", "Ti85stat.bin"},
                      CommandLineCase{"rom:a.bin ram:b.bin", "Ti85rom.bin", "Ti85stat.bin"},
                      CommandLineCase{"/x /rom /romx:a /r:b", "Ti85rom.bin", "Ti85stat.bin"},
                      CommandLineCase{"//rom:a.bin", "a.bin", "Ti85stat.bin"},
                      CommandLineCase{"/rom:\"my rom.bin\"", "\"my", "Ti85stat.bin"},
                      CommandLineCase{"/ram:C:\\calc\\state.bin", "Ti85rom.bin",
                                      "C:\\calc\\state.bin"},
                      CommandLineCase{"/rom:" + name259, name259, "Ti85stat.bin"},
                      CommandLineCase{"/rom:" + name260 + " /ram:after", "Ti85rom.bin", "after"},
                      CommandLineCase{"/rom:kept /rom:" + name260, "kept", "Ti85stat.bin"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& c) {
        // GoogleTest wants unique names of letters, digits and underscores, which these texts with
        // slashes, quotes and tabs are not, so the index and the text go through caseName.
        return caseName(c.index, c.param.text);
    });

// Each flag follows the last value given for its option: 260 characters and then "after" leaves it
// clear, "first" and then 260 characters sets it.
TEST(CommandLine, ReportsAValueSkippedAsTooLongUnlessALaterOneWasTaken) {
    struct TooLongCase {
        std::string text;
        bool rom, ram;
    };
    // The first element has to name its type, because the loop deduces the list's element type
    // from it; the bare braces after it are then converted.
    for (const TooLongCase& c : {TooLongCase{"/rom:" + name259 + " /ram:" + name259, false, false},
                                 {"/rom:" + name260, true, false},
                                 {"/ram:" + name260 + " /rom:a", false, true},
                                 {"/ram:" + name260 + " /ram:after", false, false},
                                 {"/ram:first /ram:" + name260, false, true}}) {
        CommandLineResult result = parseCommandLine(c.text.c_str());
        EXPECT_EQ(result.romNameTooLong, c.rom) << c.text.substr(0, 20);
        EXPECT_EQ(result.stateNameTooLong, c.ram) << c.text.substr(0, 20);
    }
}

// The notice names the file that is used instead: the name that stayed, even one of 259
// characters in both paragraphs.
TEST(CommandLine, NoticeOfATooLongNameNamesTheFileUsedInstead) {
    const std::string romText =
        "The ROM file name given with /rom: is too long (260 characters "
        "or more). The ROM image is read from ";
    const std::string ramText =
        "The state file name given with /ram: is too long (260 "
        "characters or more). The calculator state is read from and "
        "saved to ";
    struct NoticeCase {
        std::string commandLine;
        std::string notice;
    };
    // The ROM paragraph comes first and a blank line separates the two. The last row needs the
    // longest text of all, with a kept name of 259 characters in each paragraph, and so tries the
    // buffer's capacity.
    for (const NoticeCase& c :
         {NoticeCase{"/rom:a.bin /ram:" + name259, ""},
          {"/rom:" + name260, romText + "Ti85rom.bin instead."},
          {"/ram:" + name260, ramText + "Ti85stat.bin instead."},
          {"/ram:first.bin /ram:" + name260 + " /rom:r.bin", ramText + "first.bin instead."},
          {"/rom:" + name260 + " /ram:" + name260,
           romText + "Ti85rom.bin instead.\n\n" + ramText + "Ti85stat.bin instead."},
          {"/rom:" + name259 + " /ram:" + name259 + " /rom:" + name260 + " /ram:" + name260,
           romText + name259 + " instead.\n\n" + ramText + name259 + " instead."}}) {
        resetHardware();  // the default file names
        resetMachineFiles();
        CommandLineResult result = parseCommandLine(c.commandLine.c_str());
        char text[nameTooLongNoticeCapacity];
        // Filling the buffer makes an unwritten text visible: even when there is no notice and the
        // call returns false, an empty string must have been stored.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(formatNameTooLongNotice(result, text), !c.notice.empty()) << c.notice;
        EXPECT_EQ(text, c.notice);
    }
}

TEST(CommandLine, NoTextChangesNothing) {
    EXPECT_TRUE(setRomFileName("keep.bin"));
    parseCommandLine(nullptr);
    EXPECT_STREQ(romFileName(), "keep.bin");
}

TEST(IllegalOpcodeReport, PrintsThePcInLowerCaseHexWithoutLeadingZeros) {
    struct ReportCase {
        uint16_t pc;
        const char* text;
    };
    // Zero still prints one digit. The largest value gives the longest text, 31 characters and the
    // terminator, which must fit the buffer.
    for (ReportCase c : {ReportCase{0xA000, "Illegal Z80 opcode at PC 0xa000"},
                         {0x0005, "Illegal Z80 opcode at PC 0x5"},
                         {0x0000, "Illegal Z80 opcode at PC 0x0"},
                         {0x00FF, "Illegal Z80 opcode at PC 0xff"},
                         {0xFFFF, "Illegal Z80 opcode at PC 0xffff"}}) {
        char text[illegalOpcodeReportCapacity];
        formatIllegalOpcodeReport(c.pc, text);
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
