// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The native program's command line, and the Windows program's file options read without
// changing the names in use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/startup/command_line.h"
#include "frontend/startup/program_options.h"
#include "hardware/machine_files.h"

namespace {

// Feeds lists of arguments to parseProgramOptions and Windows-style lines to parseCommandLineInto,
// and compares what they fill in with what is expected. Each row of the table becomes one run of
// the parameterised test, which checks either the parsed fields or a part of the error message.
// The tests after it cover what a row cannot express: the list of files to open, the version and
// help flags, and the buffers filled by the Windows parser. The ROM and state file names in use
// are shared by the whole program, so the tests that watch them set known names before parsing and
// read them back afterwards.
struct OptionsCase {
    std::vector<std::string> arguments;
    bool valid;
    // The names, the scale and demo are compared only when valid is true; in an invalid row they
    // are mere fillers. An empty name or a scale of 0 is what the parser leaves when the option is
    // not given.
    std::string rom, ram;
    uint32_t scale;
    bool demo;
    std::string errorPart;  // for an invalid line: a part of the message
};

// The arguments as the failure message shows them (long ones shortened).
void PrintTo(const OptionsCase& c, std::ostream* out) {
    // GoogleTest finds this PrintTo by the type of its argument, so it must stay in the namespace
    // of OptionsCase. An argument of 260 characters prints as its first 20 and "...", one of 20
    // prints whole.
    for (const std::string& argument : c.arguments)
        *out << '"' << (argument.size() > 20 ? argument.substr(0, 20) + "..." : argument) << "\" ";
}

class ProgramOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ProgramOptionsTest, ReadsTheArguments) {
    const OptionsCase& c = GetParam();
    std::vector<const char*> arguments;
    // The pointers borrow the strings of the parameter, which outlives the call. No program name
    // is put in front: the first row passes a count of 0.
    for (const std::string& argument : c.arguments) arguments.push_back(argument.c_str());
    setRomFileName("in use.rom");
    setStateFileName("in use.bin");
    ProgramOptions options;
    std::string error;
    bool valid = parseProgramOptions(int(arguments.size()), arguments.data(), options, error);
    EXPECT_EQ(valid, c.valid) << error;
    if (c.valid) {
        EXPECT_EQ(options.romName, c.rom);
        EXPECT_EQ(options.stateName, c.ram);
        EXPECT_EQ(options.scale, c.scale);
        EXPECT_EQ(options.demo, c.demo);
        EXPECT_TRUE(error.empty());
    } else {
        // For a refused line only the message is checked, not what the parser may have stored in
        // options before it gave up.
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
    EXPECT_STREQ(romFileName(), "in use.rom");  // the running copy's names stay
    EXPECT_STREQ(stateFileName(), "in use.bin");
}

// These two lie on either side of the limit: as the value of --rom, 259 characters are accepted
// and 260 refused.
const std::string long259(259, 'n');
const std::string long260(260, 'n');

// When a name is given twice the later one wins, whichever spelling each uses. One argument can
// hold two slash options: "/rom:a/ram:b" gives "a" and "b". After "--" the word "--rom" is a file
// to open, so it does not fail for want of a value. --demo goes together with --ram but not with
// --rom.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramOptionsTest,
    ::testing::Values(
        OptionsCase{{}, true, "", "", 0, false, ""},
        OptionsCase{{"--rom", "/home/me/a rom.bin", "--ram", "s.bin"},
                    true,
                    "/home/me/a rom.bin",
                    "s.bin",
                    0,
                    false,
                    ""},
        OptionsCase{{"--rom=/x/y.bin", "--ram=/x/s.bin", "--scale=3"},
                    true,
                    "/x/y.bin",
                    "/x/s.bin",
                    3,
                    false,
                    ""},
        OptionsCase{
            {"/ROM:a.bin", "/ram:b.bin", "--scale", "1"}, true, "a.bin", "b.bin", 1, false, ""},
        OptionsCase{{"--rom", "first", "/rom:second"}, true, "second", "", 0, false, ""},
        OptionsCase{{"/rom:first", "--rom", "second"}, true, "second", "", 0, false, ""},
        OptionsCase{{"/rom:a/ram:b"}, true, "a", "b", 0, false, ""},
        OptionsCase{{"--demo", "--ram", "d.bin", "--scale", "2"}, true, "", "d.bin", 2, true, ""},
        OptionsCase{{"--rom", long259}, true, long259, "", 0, false, ""},
        OptionsCase{{"--rom", long260}, false, "", "", 0, false, "1 to 259 characters"},
        OptionsCase{{"--rom", ""}, false, "", "", 0, false, "--rom needs a file name"},
        OptionsCase{{"--ram"}, false, "", "", 0, false, "--ram needs a value"},
        OptionsCase{{"--scale", "4"}, false, "", "", 0, false, "--scale needs 1, 2 or 3"},
        OptionsCase{{"--scale", "0"}, false, "", "", 0, false, "--scale needs"},
        OptionsCase{{"--scale", "2x"}, false, "", "", 0, false, "\"2x\""},
        OptionsCase{{"--scale="}, false, "", "", 0, false, "--scale needs"},
        OptionsCase{{"--scales", "2"}, false, "", "", 0, false, "unknown argument \"--scales\""},
        OptionsCase{{"-x"}, false, "", "", 0, false, "unknown argument \"-x\""},
        OptionsCase{{"--", "--rom"}, true, "", "", 0, false, ""},
        OptionsCase{{""}, false, "", "", 0, false, "a file to open needs a name of 1 to 4095"},
        OptionsCase{{std::string(4096, 'f')}, false, "", "", 0, false, "a file to open needs"},
        OptionsCase{{"/rom:/home/me/x.bin"}, false, "", "", 0, false, "use --rom for a path"},
        OptionsCase{{"/ram:" + long260}, false, "", "", 0, false, "260 characters or more"},
        OptionsCase{{"--demo", "--rom", "x.bin"}, false, "", "", 0, false, "takes no --rom"}));

// "Open with" hands over names and URIs alone; after "--" even a name like an option is one.
TEST(ProgramOptions, OtherArgumentsAreFilesToOpenInTheirOrder) {
    // Of the eight arguments, --scale takes "2" with it and "--" is dropped, which leaves five
    // files. The URI is kept as written, with its %20 not decoded.
    const char* arguments[] = {"Ti85rom.bin",           "--scale", "2",      "/home/me/prog.85p",
                               "file:///tmp/a%20b.85g", "--",      "--demo", "-"};
    ProgramOptions options;
    std::string error;
    // The count is written out and must follow the length of the array above.
    ASSERT_TRUE(parseProgramOptions(8, arguments, options, error)) << error;
    EXPECT_EQ(options.files, (std::vector<std::string>{"Ti85rom.bin", "/home/me/prog.85p",
                                                       "file:///tmp/a%20b.85g", "--demo", "-"}));
    EXPECT_EQ(options.scale, 2u);
    EXPECT_FALSE(options.demo);
    EXPECT_TRUE(options.romName.empty());
}

TEST(ProgramOptions, VersionAndHelp) {
    // Both flags must come out set, so the parser has to read on after --version.
    const char* arguments[] = {"--version", "-h"};
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(parseProgramOptions(2, arguments, options, error));
    EXPECT_TRUE(options.showVersion);
    EXPECT_TRUE(options.showHelp);
    EXPECT_STREQ(programVersion, "Abacore 1.0\n");
    for (const char* option : {"--rom", "--ram", "--scale", "--demo", "--version", "--help"})
        EXPECT_NE(std::strstr(programUsage, option), nullptr) << option;
    // --scale holds for the run; only the menu's choice is remembered.
    const char* scaleLine = std::strstr(programUsage, "  --scale N");
    ASSERT_NE(scaleLine, nullptr);
    // Cuts out the help text from the --scale entry up to the next "--demo", so the two searches
    // below cannot match words of another option. This relies on the usage text naming --demo
    // after --scale.
    const std::string scaleHelp(scaleLine, std::strstr(scaleLine, "--demo"));
    EXPECT_NE(scaleHelp.find("for this run"), std::string::npos) << scaleHelp;
    EXPECT_EQ(scaleHelp.find("(remembered)"), std::string::npos) << scaleHelp;
}

TEST(CommandLineInto, FillsTheGivenBuffersAndSaysWhatWasTaken) {
    setRomFileName("in use.rom");
    // Filled beforehand so that a buffer the line does not mention can be seen to stay untouched.
    char rom[fileNameCapacity] = "kept";
    char ram[fileNameCapacity] = "kept too";
    CommandLineResult result = parseCommandLineInto("/ram:s.bin", rom, ram);
    EXPECT_STREQ(rom, "kept");
    EXPECT_STREQ(ram, "s.bin");
    EXPECT_FALSE(result.romNameTaken);
    EXPECT_TRUE(result.stateNameTaken);
    EXPECT_STREQ(romFileName(), "in use.rom");

    // The first name is taken and the second, of 260 characters, is turned down without disturbing
    // it, so "a" remains and both flags are set. The result is replaced as a whole and speaks of
    // this call only.
    result = parseCommandLineInto(("/rom:a /rom:" + long260).c_str(), rom, ram);
    EXPECT_STREQ(rom, "a");
    EXPECT_TRUE(result.romNameTaken);
    EXPECT_TRUE(result.romNameTooLong);
}

}  // namespace
