// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The calculator's files: the fixtures (written by fixtures/make_fixtures.py straight from the
// format) read back, written back byte for byte, every malformed field refused with its
// reason, and received variables written into a real folder under free names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontend/posix/posix_files.h"
#include "hardware/file_host.h"
#include "link/calculator_files.h"
#include "link/link_files.h"
#include "tests/temporary_folder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes fixture(const char* name) { return readBytes(fs::path(FIXTURE_DIR) / name); }

// The first word counts the 8 bytes after it (a zero and the 7 characters of "Disp 42"), low byte
// first. That word is part of the variable's own data, so the entry's data length is 10, not 8.
Bytes program() { return {0x08, 0x00, 0x00, 'D', 'i', 's', 'p', ' ', '4', '2'}; }
Bytes real() { return {0x00, 0x00, 0xFC, 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x98}; }

// EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so only fit
// void functions. After a failed parse the test goes on with whatever the parser left in file, and
// the reason is in the failure message.
CalculatorFile parsed(const Bytes& bytes) {
    CalculatorFile file;
    std::string reason;
    EXPECT_TRUE(parseCalculatorFile(bytes, file, reason)) << reason;
    return file;
}

// Stores the low byte first: 300 (0x012C) becomes 2C 01. Bits above the sixteenth are dropped, and
// b must already hold both bytes.
void setWord(Bytes& b, size_t at, unsigned value) {
    b[at] = uint8_t(value);
    b[at + 1] = uint8_t(value >> 8);
}

// Recomputes the checksum after a change to the data section.
Bytes resummed(Bytes b) {
    // The data section runs from offset 55 to the two checksum bytes, which stay out of the sum.
    // Writing the bound as i + 2 < size keeps an empty section right: at 57 bytes nothing is added
    // and the sum is 0.
    unsigned sum = 0;
    for (size_t i = 55; i + 2 < b.size(); ++i) sum += b[i];
    // The cast to bytes in setWord keeps the sum modulo 65536. With the sum right again, a broken
    // field has to be refused for itself and not for the checksum.
    setWord(b, b.size() - 2, sum);
    return b;
}

class ScratchFolder : public FolderTest<> {
protected:
    // The file host is installed for each test, before the folder is set up, so that the writes
    // and reads under test go to the real file system.
    void SetUp() override {
        installFileHost(posixFileHost());
        FolderTest::SetUp();
    }
    // The leading :: is needed: an unqualified listing would find this member, which takes no
    // argument, and hide the function of the same name.
    std::vector<std::string> listing() const { return ::listing(folder); }
};

}  // namespace

TEST(CalculatorFiles, FixturesReadAndWriteBackByteForByte) {
    struct Case {
        const char* file;
        std::vector<std::pair<std::string, uint8_t>> variables;
    } cases[] = {
        {"prog1.85p", {{"PROG1", 0x12}}},
        {"x.85n", {{"X", 0x00}}},
        {"group.85g", {{"PROG1", 0x12}, {"X", 0x00}, {"S1", 0x0C}}},
        {"memory.85b", {{"", backupType}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = fixture(c.file);
        // Stops here on an empty fixture, which would otherwise show up as a puzzling parse
        // failure.
        ASSERT_FALSE(bytes.empty());
        CalculatorFile file = parsed(bytes);
        EXPECT_EQ(file.comment, "Abacore test fixture");
        // ASSERT, because the loop below indexes file.variables by the expected count.
        ASSERT_EQ(file.variables.size(), c.variables.size());
        for (size_t i = 0; i < c.variables.size(); ++i) {
            EXPECT_EQ(file.variables[i].name, c.variables[i].first);
            EXPECT_EQ(file.variables[i].type, c.variables[i].second);
        }
        // Comparing whole files also covers what the fields checked above do not show: the
        // signature, the comment's padding, the length words and the checksum.
        Bytes again;
        std::string reason;
        ASSERT_TRUE(calculatorFileBytes(file, again, reason)) << reason;
        EXPECT_EQ(again, bytes);
    }
    CalculatorFile group = parsed(fixture("group.85g"));
    EXPECT_EQ(group.variables[0].parts, std::vector<Bytes>{program()});
    EXPECT_EQ(group.variables[1].parts, std::vector<Bytes>{real()});
    // A backup is one nameless variable with three parts, where the others here have a single
    // part; the sizes are checked one by one because each part has its own length in the file.
    CalculatorFile backup = parsed(fixture("memory.85b"));
    ASSERT_EQ(backup.variables[0].parts.size(), 3u);
    EXPECT_EQ(backup.variables[0].parts[0].size(), 16u);
    EXPECT_EQ(backup.variables[0].parts[1].size(), 300u);
    EXPECT_EQ(backup.variables[0].parts[2], (Bytes{0x85, 0x86, 0x87, 0x88}));
    EXPECT_EQ(backup.variables[0].backupAddress, 0x8A00);
}

// Round trips of what the fixtures do not show: a name of 8 and of 0 bytes, empty data, a
// comment of the full 42 bytes, a comment padded with spaces.
TEST(CalculatorFiles, RoundTrips) {
    // 42 characters fill the comment field (offsets 11 to 52) to its last byte, leaving no room
    // for a terminator. The second variable has one part that is empty, which must come back as
    // one empty part and not as no part.
    CalculatorFile file{std::string(42, 'c'),
                        {{0x17, "", {Bytes(3, 1)}, 0}, {0x0C, "ABCDEFGH", {Bytes{}}, 0}}};
    Bytes bytes;
    std::string reason;
    ASSERT_TRUE(calculatorFileBytes(file, bytes, reason)) << reason;
    CalculatorFile back = parsed(bytes);
    EXPECT_EQ(back.comment, file.comment);
    ASSERT_EQ(back.variables.size(), 2u);
    EXPECT_EQ(back.variables[0].name, "");
    EXPECT_EQ(back.variables[1].name, "ABCDEFGH");
    EXPECT_EQ(back.variables[1].parts, std::vector<Bytes>{Bytes{}});

    Bytes padded = fixture("x.85n");
    // The fixture's comment is 20 characters long, so the padding starts at 31. The checksum
    // starts at offset 55 and needs no update.
    for (size_t i = 11 + 20; i < 53; ++i) padded[i] = ' ';
    EXPECT_EQ(parsed(padded).comment, "Abacore test fixture");

    // Each variable fits alone, but the section's length is a single word: BIG takes 11 bytes of
    // entry header and 65520 of data, 65531 in all, and BIG2's 44 bytes bring it to 65575.
    CalculatorFile tooBig{
        "", {{0x12, "BIG", {Bytes(0xFFF0, 0)}, 0}, {0x12, "BIG2", {Bytes(0x20, 0)}, 0}}};
    EXPECT_FALSE(calculatorFileBytes(tooBig, bytes, reason));
    EXPECT_NE(reason.find("65535"), std::string::npos) << reason;
    CalculatorFile longName{"", {{0x12, "NINECHARS", {Bytes(1)}, 0}}};
    EXPECT_FALSE(calculatorFileBytes(longName, bytes, reason));
}

// Every field of the format, broken one at a time: each is refused with its own reason.
TEST(CalculatorFiles, EveryMalformedFieldIsRefused) {
    // In PROG1's entry the data length is at 57, the type at 59, the name's length at 60, the name
    // at 61, the repeated data length at 66 and the data at 68 to 77. The cases below patch these
    // offsets.
    const Bytes prog =
        fixture("prog1.85p");  // entry at 55: count, length 10, type, 5, name, length
    const Bytes backup = fixture("memory.85b");
    const Bytes group = fixture("group.85g");  // PROG1 (23 bytes from 55), then X at 78
    // Takes the bytes by value, so the fixtures stay intact and calls can be nested to change two
    // fields. It overwrites without growing the file and leaves the checksum stale; a case aimed
    // at a later check wraps it in resummed.
    auto with = [](Bytes b, size_t at, std::initializer_list<uint8_t> values) {
        for (uint8_t v : values) b[at++] = v;
        return b;
    };
    // Leaves the length word and checksum as they were, so the file announces more than it holds.
    auto cut = [](Bytes b, size_t size) {
        b.resize(size);
        return b;
    };
    auto shortened =
        [&](size_t dataLength) {  // a data section of this length, length word and sum right
            // With 5 the entry ends after its type, before the name's length; with 0 the file is
            // the 55-byte header and a checksum of zero.
            Bytes b = cut(prog, 55 + dataLength);
            // Room for the checksum, which resummed overwrites; without these two bytes it would
            // take the last two of the data.
            b.push_back(0);
            b.push_back(0);
            setWord(b, 53, unsigned(dataLength));
            return resummed(b);
        };
    Bytes extra = prog;
    extra.push_back(0);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;  // a part of the reason
    } cases[] = {
        {"empty", {}, "not a calculator file"},
        {"another signature", with(prog, 0, {'*', '*', 'T', 'I', '8', '6'}),
         "not a calculator file"},
        {"a picture", Bytes{'P', '4', '\n', '1', ' ', '1', '\n', 0}, "not a calculator file"},
        {"only the signature", cut(prog, 8), "cut short: 8 bytes"},
        {"header without checksum", cut(prog, 56), "cut short: 56 bytes"},
        {"bytes after the signature", with(prog, 9, {0x0D}), "1A 0D 00"},
        {"truncated data", cut(prog, prog.size() - 3),
         "cut short: the data section should hold 23"},
        {"bytes after the checksum", extra, "1 more bytes follow"},
        {"checksum", with(prog, prog.size() - 2, {0x00}), "checksum error"},
        {"no entry", shortened(0), "holds no variable"},
        {"entry cut in its header", shortened(5), "variable 1 (at offset 55) is cut short"},
        {"name over 8 bytes", resummed(with(prog, 60, {9})), "name of 9 bytes"},
        {"name longer than written", resummed(with(prog, 60, {8})), "two data lengths differ"},
        {"the two lengths differ", resummed(with(prog, 66, {0x09})),
         "two data lengths differ (10 and 9)"},
        {"data past the section", resummed(with(with(prog, 57, {0x0B}), 66, {0x0B})),
         "data runs past the end"},
        {"backup type as the first variable", resummed(with(with(prog, 59, {0x1D}), 55, {0x05})),
         "has type 1D, which only a backup has, but its header length is 5 (a backup's is 9)"},
        {"backup type as a group's second variable", resummed(with(group, 82, {0x1D})),
         "variable 2 (at offset 78) has type 1D, which only a backup has, among variables"},
        {"backup header length", resummed(with(backup, 55, {0x0A})), "header length is 10"},
        {"backup part length repeated wrong", resummed(with(backup, 66, {0x0F})),
         "part 1 has length 15 where the header says 16"},
        {"backup part past the end",
         resummed(with(with(backup, 60, {0x2D, 0x02}), 84, {0x2D, 0x02})),
         "part 2 runs past the end"},
        {"backup with bytes after part 3",
         [&] {
             // Part 3's length stands at 62 in the header and again at 386, before its data. Both
             // are changed, as a mismatch would be refused first. Data from 388 then ends at 391,
             // one byte short of the section's end at 392.
             Bytes b = with(backup, 62, {0x03});  // part 3 announced as 3 of its 4 bytes
             b = with(b, 386, {0x03});
             return resummed(b);
         }(),
         "1 bytes follow the backup's last part"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that a reason left by the previous one cannot satisfy the search
        // below.
        CalculatorFile file;
        std::string reason;
        EXPECT_FALSE(parseCalculatorFile(c.bytes, file, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": \"" << reason << "\"";
    }
}

TEST(CalculatorFiles, ExtensionsByType) {
    // Several types share an extension, and the last two rows show types without one of their own
    // falling back to .85g.
    const std::pair<uint8_t, const char*> table[] = {
        {0x00, ".85n"}, {0x01, ".85c"}, {0x02, ".85v"}, {0x03, ".85v"}, {0x04, ".85l"},
        {0x05, ".85l"}, {0x06, ".85m"}, {0x07, ".85m"}, {0x08, ".85k"}, {0x09, ".85k"},
        {0x0A, ".85e"}, {0x0C, ".85s"}, {0x12, ".85p"}, {0x11, ".85i"}, {0x1D, ".85b"},
        {0x3F, ".85g"}, {0xFF, ".85g"},
    };
    for (const auto& [type, extension] : table)
        EXPECT_STREQ(extensionForType(type), extension) << int(type);
}

using ReceivedFiles = ScratchFolder;

// Named after the variable and its type, never over an existing file, and nothing left behind
// under the temporary name.
TEST_F(ReceivedFiles, WrittenUnderFreeNames) {
    const LinkVariable prog{0x12, "PROG1", {program()}, 0};
    // The slash, the colon and the unprintable 0x7F each become an underscore, giving a_b__; the
    // type has no extension of its own, hence .85g.
    const LinkVariable odd{0x3F, "a/b:\x7f", {Bytes{1}}, 0};
    // With no name to use, the file is called backup.
    const LinkVariable whole{backupType, "", {Bytes{1}, Bytes{2}, Bytes{3}}, 0x8000};
    { std::ofstream(folder / "PROG1.85p") << "mine"; }
    { std::ofstream(folder / "PROG1-3.85p.receiving") << "stale"; }
    // PROG1.85p is taken, so the first write gets -2 and the same variable written again gets -3:
    // the stale .receiving file does not make PROG1-3.85p count as taken.
    std::string written, reason;
    ASSERT_TRUE(writeReceivedVariable(folder.string(), prog, written, reason)) << reason;
    EXPECT_EQ(fs::path(written).filename(), "PROG1-2.85p");
    ASSERT_TRUE(writeReceivedVariable(folder.string(), prog, written, reason)) << reason;
    EXPECT_EQ(fs::path(written).filename(), "PROG1-3.85p");
    ASSERT_TRUE(writeReceivedVariable(folder.string(), odd, written, reason)) << reason;
    EXPECT_EQ(fs::path(written).filename(), "a_b__.85g");
    ASSERT_TRUE(writeReceivedVariable(folder.string(), whole, written, reason)) << reason;
    EXPECT_EQ(fs::path(written).filename(), "backup.85b");
    // The whole folder is compared, so a temporary file left by any of the four writes would show;
    // the only .receiving file is the one put there beforehand.
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"PROG1-2.85p", "PROG1-3.85p", "PROG1-3.85p.receiving",
                                        "PROG1.85p", "a_b__.85g", "backup.85b"}));
    EXPECT_EQ(readBytes(folder / "PROG1-3.85p.receiving"), (Bytes{'s', 't', 'a', 'l', 'e'}));
    EXPECT_EQ(readBytes(folder / "PROG1.85p"), (Bytes{'m', 'i', 'n', 'e'}));
    // What was written reads back as the variable, with the received-file comment.
    CalculatorFile back = parsed(readBytes(folder / "PROG1-2.85p"));
    EXPECT_EQ(back.comment, receivedFileComment);
    ASSERT_EQ(back.variables.size(), 1u);
    EXPECT_EQ(back.variables[0].parts, prog.parts);
    EXPECT_EQ(parsed(readBytes(folder / "backup.85b")).variables[0].parts, whole.parts);

    // A folder that cannot be written to: a reason, and no file.
    EXPECT_FALSE(writeReceivedVariable((folder / "missing").string(), prog, written, reason));
    EXPECT_NE(reason.find("cannot write"), std::string::npos) << reason;
}

// The reasons are compared whole here: the path as given, a colon, then the cause, whether it
// comes from opening the file or from parsing it.
TEST_F(ReceivedFiles, ReadingNamesTheFile) {
    CalculatorFile file;
    std::string reason;
    EXPECT_FALSE(readCalculatorFile((folder / "none.85p").string(), file, reason));
    EXPECT_EQ(reason, (folder / "none.85p").string() + ": cannot be read (no such file or folder)");
    EXPECT_FALSE(readCalculatorFile(folder.string(), file, reason)) << "a folder";
    EXPECT_EQ(reason, folder.string() + ": cannot be read (not a plain file)");
    { std::ofstream(folder / "text.85p") << "hello"; }
    // Five bytes are too few even for the signature, yet the reason is the wrong start and not
    // "cut short", which is kept for files that begin correctly.
    EXPECT_FALSE(readCalculatorFile((folder / "text.85p").string(), file, reason));
    EXPECT_EQ(reason, (folder / "text.85p").string() +
                          ": not a calculator file (it does not start with \"**TI85**\")");
}
