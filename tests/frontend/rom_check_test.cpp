// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Why a file cannot be the ROM image, on real files in a folder of the test's own, and what a
// dropped file is taken for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/posix/posix_files.h"
#include "frontend/startup/rom_check.h"
#include "tests/temporary_folder.h"

namespace {

// Creates real files, folders and a pipe in a temporary folder and passes their paths to the
// checks for a ROM image, a state file and a dropped file. The fixture installs the POSIX file
// host and makes the folder before each test; write() then puts bytes into a named file and
// returns its path, and image() builds the bytes of a ROM image with a chosen version mark. For a
// ROM, the result of checkRomFile is handed on to describeRomProblem, so both the reason and its
// wording are tested.
class RomCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        installFileHost(posixFileHost());
        // A fatal failure here keeps the test body from running, so no test goes on with an empty
        // folder path.
        ASSERT_TRUE(scratch.create("abacore-rom-check"));
        folder = scratch.path();
    }

    std::string write(const char* name, const std::string& bytes) {
        std::string path = (folder / name).string();
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the path is returned. Writing the same name again replaces the old content.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string image(const std::string& mark, size_t size = 0x20000) {
        std::string bytes(size, '\0');
        // The mark must be four characters long or the image changes its size, and size must be at
        // least 0x328A or replace throws.
        bytes.replace(0x328A, 4, mark);
        return bytes;
    }

    TemporaryFolder scratch;
    std::filesystem::path folder;
};

TEST_F(RomCheckTest, EachReasonIsFoundAndNamedWithTheFile) {
    std::string good = write("good.rom", image("10.0"));
    EXPECT_EQ(checkRomFile(good.c_str()).problem, RomProblem::None);
    EXPECT_EQ(describeRomProblem(good.c_str(), checkRomFile(good.c_str())), "");
    // One byte more than 0x20000 is still accepted; one byte less, 0x1FFFF or 131071, is refused
    // in the table below.
    std::string longer = write("longer.rom", image("10.0", 0x20001));
    EXPECT_EQ(checkRomFile(longer.c_str()).problem, RomProblem::None);

    // Building the table also writes its files. The two missing paths are only put together, and
    // one of them lacks its parent folder too.
    struct Case {
        std::string path;
        RomProblem problem;
        std::string text;
    } cases[] = {
        {(folder / "none.rom").string(), RomProblem::Missing, "\" does not exist."},
        {(folder / "no folder" / "x.rom").string(), RomProblem::Missing, "\" does not exist."},
        {folder.string(), RomProblem::NotAFile, "\" is not a file"},
        {write("short.rom", image("10.0", 0x1FFFF)), RomProblem::TooShort,
         "\" holds 131071 bytes; a TI-85 ROM image holds 131072."},
        {write("empty.rom", ""), RomProblem::TooShort, "\" holds 0 bytes"},
        {write("old.rom", image("9.00")), RomProblem::WrongVersion,
         "\" is not a ROM image of version 10.0: at offset 0x328A it reads \"9.00\" instead"},
        {write("zero.rom", image(std::string(4, '\0'))), RomProblem::WrongVersion,
         "it reads the bytes 00 00 00 00 instead"},
    };
    for (const Case& c : cases) {
        RomCheck check = checkRomFile(c.path.c_str());
        EXPECT_EQ(check.problem, c.problem) << c.path;
        std::string text = describeRomProblem(c.path.c_str(), check);
        // Searching backwards from position 0 can match only there, so this demands that the
        // message begin with the quoted path.
        EXPECT_EQ(text.rfind("\"" + c.path + "\"", 0), 0u) << text;
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

TEST_F(RomCheckTest, AFileThatMayNotBeReadIsUnreadable) {
    // Permission bits do not stop root, so the file below would still be readable.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::string path = write("locked.rom", image("10.0"));
    chmod(path.c_str(), 0);
    RomCheck check = checkRomFile(path.c_str());
    EXPECT_EQ(check.problem, RomProblem::Unreadable);
    EXPECT_NE(
        describeRomProblem(path.c_str(), check).find("cannot be read: this user may not read it."),
        std::string::npos);
}

TEST_F(RomCheckTest, APipeIsRefusedWithoutWaitingForAWriter) {
    std::string path = (folder / "pipe").string();
    // Opening a pipe for reading normally blocks until a writer opens it, and here none ever does:
    // a check that opened it that way would hang the test.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(checkRomFile(path.c_str()).problem, RomProblem::NotAFile);
    EXPECT_EQ(classifyDroppedFile(path.c_str()), DroppedFile::RomCandidate);
}

TEST_F(RomCheckTest, AStateFileThatCannotBeReadIsNamedWithTheReason) {
    // A state file that does not exist is no problem and gives no message.
    EXPECT_EQ(describeUnusableStateFile((folder / "first start.bin").c_str()), "");
    EXPECT_EQ(describeUnusableStateFile(write("state.bin", std::string(32800, 'x')).c_str()), "");
    // Too short, one byte too long, and as long as a ROM image: only exactly 32800 bytes pass.
    for (size_t size : {size_t(900), size_t(32801), size_t(131072)}) {
        std::string notes = write("notes.txt", std::string(size, 'n'));
        EXPECT_EQ(describeUnusableStateFile(notes.c_str()),
                  std::string("\"").append(notes).append(
                      "\" is not a calculator state file: it has " + std::to_string(size) +
                      " bytes, a state file 32800."));
    }
    EXPECT_EQ(describeUnusableStateFile(folder.c_str()),
              std::string("\"")
                  .append(folder.string())
                  .append("\" is not a calculator state file: it is a folder or a device."));
}

TEST_F(RomCheckTest, ADroppedFileIsACalculatorFileByItsSignature) {
    EXPECT_EQ(classifyDroppedFile(write("prog.85p", "**TI85**\x1a\x0c\x00rest").c_str()),
              DroppedFile::CalculatorFile);
    EXPECT_EQ(classifyDroppedFile(write("rom.bin", image("10.0")).c_str()),
              DroppedFile::RomCandidate);
    // Seven characters, one short of "**TI85**", so a file that ends within the signature does not
    // count as a calculator file.
    EXPECT_EQ(classifyDroppedFile(write("short", "**TI85*").c_str()), DroppedFile::RomCandidate);
    EXPECT_EQ(classifyDroppedFile(write("other", "**TI86**rest").c_str()),
              DroppedFile::RomCandidate);
    // RomCandidate is the answer for whatever lacks the signature, even a path where no file
    // exists; it does not mean that the ROM check would pass.
    EXPECT_EQ(classifyDroppedFile((folder / "none").c_str()), DroppedFile::RomCandidate);
}

}  // namespace
