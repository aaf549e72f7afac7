// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// End to end over the link cable: abacore-headless in its deterministic mode, the test
// firmware's link partner (F1 receive, F2 send back, F3 send a backup, F4 the partner mode) on
// the calculator's side and Abacore's own end on the computer's. What is checked: the bytes in
// the firmware's RAM (the saved state file), the files received, the lines on stderr, the exit
// code, and the link page on the LCD.
//
// ABACORE_UPDATE_FIXTURES=1 writes the pictures into fixtures/ instead of comparing them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/firmware/headless_run.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Result = RunnerResult;

namespace {

// The saved state file begins with RAM, so a RAM offset also indexes the file: the firmware's
// store of received entries starts at byte 0x200 of state.bin.
constexpr size_t storeOffset = 0x200;  // LINK_STORE - 0x8000
// Each of these is read as a single byte of the saved state, so the count compared in the tests is
// one byte wide.
constexpr size_t varLinkMode = 18, varLinkStatus = 19, varLinkCount = 20;
// Values the firmware leaves at varLinkStatus when its own side of a transfer ends. They are
// compared as plain bytes, so the numbers must stay equal to the firmware's.
enum Status {
    StatusOk = 1,
    StatusSent = 2,
    StatusSkip = 3,
    StatusExit = 4,
    StatusMemory = 5,
    StatusTime = 6,
    StatusQuiet = 8
};

// Appends one at a time: GCC 12 sees a false out-of-bounds copy in vector::insert at -O3.
void append(Bytes& to, const Bytes& bytes) {
    to.reserve(to.size() + bytes.size());
    for (uint8_t b : bytes) to.push_back(b);
}

// The calculator file's bytes with the comment blanked: received files carry Abacore's own.
Bytes withoutComment(Bytes b) {
    // Bytes 11 to 52 are the 42 comment bytes, after the 8-byte signature and 3 more bytes.
    // Shorter input, such as the empty result of a missing file, comes back unchanged and so still
    // differs from a full file.
    if (b.size() >= 53) std::fill(b.begin() + 11, b.begin() + 53, 0);
    return b;
}

// A calculator file of one entry (or a backup's section), written here from the format.
Bytes calculatorFile(const Bytes& section) {
    // Builds the signature, a zero comment up to byte 53, the section's length, the section and
    // its checksum, independently of the runner's own file writer. Both words go low byte first.
    Bytes b;
    append(b, {'*', '*', 'T', 'I', '8', '5', '*', '*', 0x1A, 0x0C, 0x00});
    b.resize(53, 0);
    b.push_back(uint8_t(section.size()));
    b.push_back(uint8_t(section.size() >> 8));
    append(b, section);
    // The sum covers the section alone, and its low 16 bits are kept. The 17-byte ABA section used
    // below adds up to 418 (0x01A2), so its file ends with A2 01.
    unsigned sum = 0;
    for (uint8_t x : section) sum += x;
    b.push_back(uint8_t(sum));
    b.push_back(uint8_t(sum >> 8));
    return b;
}

class LinkE2e : public ::testing::Test {
protected:
    fs::path work;

    void SetUp() override {
        work = freshWorkFolder(WORK_DIR);
        fs::create_directories(work / "received");
        for (const char* f : {"prog1.85p", "x.85n", "group.85g", "memory.85b"})
            fs::copy_file(fs::path(LINK_FIXTURE_DIR) / f, work / f);
    }

    Result run(const std::vector<std::string>& script, std::vector<std::string> options) {
        options.insert(options.begin(), "--save");
        return runHeadless(work, "state.bin", script, options);
    }

    // Returns an empty vector if the runner saved nothing, so tests check the size before they
    // index into it.
    Bytes state() { return readBytes(work / "state.bin"); }

    void expectPicture(const std::string& written, const std::string& fixture) {
        ::expectPicture(work, written, fixture);
    }
};

// The script lines that put the partner into mode n (F4 n times), from tick 1; the next free
// tick in `tick`.
std::vector<std::string> selectMode(int mode, int& tick) {
    // Each F4 is released one tick later, so that the next one counts as a new press. Mode 2 gives
    // presses at ticks 1 and 3, releases at 2 and 4, and tick = 5; mode 0 gives no lines and tick
    // = 1.
    std::vector<std::string> lines;
    tick = 1;
    for (int i = 0; i < mode; ++i) {
        lines.push_back("press F4 at " + std::to_string(tick));
        lines.push_back("release at " + std::to_string(tick + 1));
        tick += 2;
    }
    return lines;
}

// The entries the firmware stores: the header's length, the header, the data.
Bytes entry(const Bytes& header, const Bytes& data) {
    // The header's length takes one byte, so a header may have at most 255 bytes; the data gets no
    // length of its own here. X has 5 header bytes and 10 data bytes, which makes an entry of 16
    // bytes.
    Bytes e;
    e.reserve(1 + header.size() + data.size());
    e.push_back(uint8_t(header.size()));
    for (uint8_t b : header) e.push_back(b);
    for (uint8_t b : data) e.push_back(b);
    return e;
}

// The data's own length word comes first: 8 stands for the zero byte and the seven characters of
// "Disp 42". With the word itself that is 10 bytes, the 0x0A at the start of PROG1's header.
const Bytes programData{0x08, 0x00, 0x00, 'D', 'i', 's', 'p', ' ', '4', '2'};
const Bytes realData{0x00, 0x00, 0xFC, 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x98};

}  // namespace

// A group sent arrives byte for byte in the firmware's RAM, one entry a variable.
TEST_F(LinkE2e, SentGroupArrivesInTheFirmwaresRam) {
    // The file is offered one tick before F1 puts the firmware into receive mode; the sender waits
    // for the answer, so this order works.
    Result r = run({"send group.85g at 2", "press F1 at 3", "release at 4"},
                   {"--ticks", "6", "--screenshot", "final.pbm"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "running\n");
    EXPECT_EQ(r.err,
              "abacore-headless: link: Sent PROG1 (group.85g).\n"
              "abacore-headless: link: Sent X (group.85g).\n"
              "abacore-headless: link: Sent S1 (group.85g).\n");
    // The entries lie back to back in the order of the group: 20 bytes for PROG1, 16 for X and 11
    // for S1, 47 in all.
    Bytes expected = entry({0x0A, 0x00, 0x12, 0x05, 'P', 'R', 'O', 'G', '1'}, programData);
    for (const Bytes& e : {entry({0x0A, 0x00, 0x00, 0x01, 'X'}, realData),
                           entry({0x04, 0x00, 0x0C, 0x02, 'S', '1'}, {0x02, 0x00, 'h', 'i'})})
        append(expected, e);
    const Bytes s = state();
    // Stops the test before the indexing below if the state file is missing or has another size.
    ASSERT_EQ(s.size(), 32800u);
    EXPECT_EQ(Bytes(s.begin() + storeOffset, s.begin() + long(storeOffset + expected.size())),
              expected);
    EXPECT_EQ(s[varLinkCount], 3);
    EXPECT_EQ(s[varLinkStatus], StatusOk);
    expectPicture("final.pbm", "link_received.pbm");
}

// A backup file goes as one VAR and three DATA packets; the firmware sends it back whole.
TEST_F(LinkE2e, BackupThereAndBack) {
    // Both directions happen in one run: F2 returns what F1 has just stored, so F1 must have
    // finished its transfer first.
    Result r = run(
        {"send memory.85b at 2", "press F1 at 3", "release at 4", "press F2 at 5", "release at 6"},
        {"--ticks", "8", "--receive", "received"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err,
              "abacore-headless: link: Sent backup (memory.85b).\n"
              "abacore-headless: link: Received backup as received/backup.85b.\n");
    const Bytes sent = readBytes(work / "memory.85b");
    EXPECT_EQ(withoutComment(readBytes(work / "received/backup.85b")), withoutComment(sent));
    const Bytes s = state();
    // The entry: 9, the nine header bytes, the three parts (the file's section less its words).
    Bytes header(sent.begin() + 57, sent.begin() + 66);
    // The section starts at byte 55. Its header is at 57 to 65, and each part follows a two-byte
    // length: 16 bytes from 68, 300 from 86 and 4 from 388. These offsets fit this memory.85b
    // only, so a fixture with other part sizes needs other numbers.
    Bytes data;
    append(data, Bytes(sent.begin() + 68, sent.begin() + 84));
    append(data, Bytes(sent.begin() + 86, sent.begin() + 386));
    append(data, Bytes(sent.begin() + 388, sent.begin() + 392));
    const Bytes e = entry(header, data);
    EXPECT_EQ(Bytes(s.begin() + storeOffset, s.begin() + long(storeOffset + e.size())), e);
}

// What the firmware sends arrives as files equal to the expected ones: what it received (a
// group, one file a variable), its built-in program and its built-in backup.
TEST_F(LinkE2e, VariablesTheFirmwareSendsBecomeFiles) {
    // Nothing has been received since the cold start, so F2 sends the built-in program ABA; F3
    // then sends the built-in backup.
    Result first = run({"press F2 at 1", "release at 2", "press F3 at 3", "release at 4"},
                       {"--ticks", "6", "--receive", "received"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err,
              "abacore-headless: link: Received ABA as received/ABA.85p.\n"
              "abacore-headless: link: Received backup as received/backup.85b.\n");
    EXPECT_EQ(withoutComment(readBytes(work / "received/ABA.85p")),
              withoutComment(calculatorFile({0x07, 0x00, 0x06, 0x00, 0x12, 0x03, 'A', 'B', 'A',
                                             0x06, 0x00, 0x04, 0x00, 0x00, 'H', 'I', '!'})));
    // The header bytes repeat the part sizes: 0x10, 0x40 and 3. The first part is the 16-character
    // text, the second is 32 + 16 + 16 = 64 bytes, and the third has three bytes.
    Bytes backup;
    append(backup, {0x09, 0x00, 0x10, 0x00, 0x1D, 0x40, 0x00, 0x03, 0x00, 0x00, 0x80, 0x10, 0x00});
    for (char c : std::string("ABACORE BACKUP 1")) backup.push_back(uint8_t(c));
    append(backup, {0x40, 0x00});
    for (int i = 0; i < 32; ++i) backup.push_back(uint8_t(i));
    for (int i = 0; i < 16; ++i) backup.push_back(uint8_t(0xF0 + i));
    for (int i = 0; i < 16; ++i) backup.push_back(i % 2 ? 0xAA : 0x55);
    append(backup, {0x03, 0x00, 0x85, 0x86, 0x87});
    EXPECT_EQ(withoutComment(readBytes(work / "received/backup.85b")),
              withoutComment(calculatorFile(backup)));

    // Clears the first run's files but keeps state.bin, so the second run is a warm start. The
    // X.85n placed here forces the runner to choose another name for the X it receives.
    fs::remove_all(work / "received");
    fs::create_directories(work / "received");
    { std::ofstream(work / "received/X.85n") << "already here"; }
    Result second = run(
        {"send group.85g at 1", "press F1 at 2", "release at 3", "press F2 at 4", "release at 5"},
        {"--ticks", "7", "--receive", "received"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Only this line is looked for, because stderr also holds the reports of the files sent and of
    // the other variables received.
    EXPECT_NE(second.err.find("Received X as received/X-2.85n."), std::string::npos) << second.err;
    EXPECT_EQ(withoutComment(readBytes(work / "received/PROG1.85p")),
              withoutComment(readBytes(work / "prog1.85p")));
    EXPECT_EQ(withoutComment(readBytes(work / "received/X-2.85n")),
              withoutComment(readBytes(work / "x.85n")));
    // The file that was there before must keep its contents; the new one went to X-2.85n.
    EXPECT_EQ(readText(work / "received/X.85n"), "already here");
    EXPECT_TRUE(fs::exists(work / "received/S1.85s"));
}

// A receive folder that cannot take what the calculator sent: the variable is named when it
// arrives, kept, tried there again at the end of the run, and named as lost when that fails
// too; --strict-link makes it a failed transfer.
TEST_F(LinkE2e, VariablesAFolderCannotTakeAreNamedAsLostAtTheEnd) {
    Result result = run({"press F3 at 1", "release at 2"},
                        {"--ticks", "4", "--receive", "missing", "--strict-link"});
    EXPECT_EQ(result.exitCode, 6) << result.err;
    EXPECT_EQ(result.err,
              "abacore-headless: link: failed: Received backup but could not write it: cannot "
              "write missing/backup.85b.receiving (no such file or folder); it is kept until it "
              "is written or discarded.\n"
              "abacore-headless: link: failed: not written, lost with the run's end: backup "
              "(received from the calculator; missing could not take them)\n");
    EXPECT_FALSE(fs::exists(work / "missing"));
}

// Each partner mode, with a group sent to the firmware (F1) or the firmware's program received
// (F2): the reports on stderr, the exit code with --strict-link, the firmware's own ending.
struct ModeCase {
    // One row of the table below. mode is the number of F4 presses, reports holds the stderr lines
    // without their common prefix, and count is checked only when the firmware receives.
    const char* name;
    int mode;
    bool firmwareSends;
    int ticks;
    std::vector<std::string> reports;
    int status, count;
};

// GoogleTest finds this through the parameter's type and prints the case name in failure messages
// instead of a dump of the struct's bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class LinkModes : public LinkE2e, public ::testing::WithParamInterface<ModeCase> {};

// Selects the mode, starts one transfer in the wanted direction and checks both ends: the runner's
// reports and exit code, then the firmware's status in the saved RAM. In mode 1 F4 takes ticks 1
// and 2, so the group is sent at 3, F1 is pressed at 4 and released at 5.
TEST_P(LinkModes, Outcome) {
    const ModeCase& c = GetParam();
    int tick = 0;
    std::vector<std::string> script = selectMode(c.mode, tick);
    if (c.firmwareSends) {
        script.push_back("press F2 at " + std::to_string(tick));
    } else {
        script.push_back("send group.85g at " + std::to_string(tick));
        script.push_back("press F1 at " + std::to_string(tick + 1));
    }
    script.push_back("release at " + std::to_string(tick + 2));
    std::vector<std::string> options{"--ticks", std::to_string(c.ticks), "--strict-link"};
    if (c.firmwareSends) {
        options.push_back("--receive");
        options.push_back("received");
    }
    Result r = run(script, options);
    std::string expected;
    bool failed = false;
    // The expected exit code follows from the reports: a single line starting with "failed: "
    // makes --strict-link end with 6, even if other variables went through.
    for (const std::string& line : c.reports) {
        expected += "abacore-headless: link: " + line + "\n";
        failed = failed || line.rfind("failed: ", 0) == 0;
    }
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(r.exitCode, failed ? 6 : 0);
    EXPECT_EQ(r.out, "running\n");
    // The state is saved even when the exit code is 6, so the firmware's side can be checked after
    // failed transfers too.
    const Bytes s = state();
    ASSERT_EQ(s.size(), 32800u);
    EXPECT_EQ(s[varLinkMode], c.mode);
    EXPECT_EQ(s[varLinkStatus], c.status);
    if (!c.firmwareSends) {
        EXPECT_EQ(s[varLinkCount], c.count);
    }
}

// A run must outlast its outcome. A tick is 1/20 s, so the 5 s timeout takes 100 ticks; in mode 6
// the transfer starts at about tick 13, hence 120 ticks. The names become part of the test names,
// so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Partner, LinkModes,
    ::testing::Values(
        ModeCase{"Skip",
                 1,
                 false,
                 6,
                 {"failed: group.85g: the calculator skipped PROG1.",
                  "failed: group.85g: the calculator skipped X.",
                  "failed: group.85g: the calculator skipped S1."},
                 StatusSkip,
                 0},
        ModeCase{"Exit",
                 2,
                 false,
                 8,
                 {"failed: group.85g: the calculator refused PROG1 (EXIT).",
                  "failed: The calculator ended the transfer (EXIT); not sent: X (group.85g), S1 "
                  "(group.85g)."},
                 StatusExit,
                 0},
        ModeCase{"OutOfMemory",
                 3,
                 false,
                 10,
                 {"failed: group.85g: the calculator has no room for PROG1 (out of memory).",
                  "failed: group.85g: the calculator has no room for X (out of memory).",
                  "failed: group.85g: the calculator has no room for S1 (out of memory)."},
                 StatusMemory,
                 0},
        ModeCase{"ErrOnceIsResent",
                 4,
                 false,
                 12,
                 {"Sent PROG1 (group.85g).", "Sent X (group.85g).", "Sent S1 (group.85g)."},
                 StatusOk,
                 3},
        ModeCase{"ErrAlways",
                 5,
                 false,
                 14,
                 {"failed: Checksum errors on 4 tries of one packet: the transfer ended; not sent: "
                  "PROG1 "
                  "(group.85g), X (group.85g), S1 (group.85g)."},
                 StatusTime,
                 0},
        ModeCase{"QuietCalculator",
                 6,
                 false,
                 120,
                 {"failed: The calculator stopped answering for 5 s: the transfer ended; not sent: "
                  "PROG1 "
                  "(group.85g), X (group.85g), S1 (group.85g)."},
                 StatusQuiet,
                 0},
        ModeCase{"FirmwareSendsWithABadChecksumOnce",
                 4,
                 true,
                 12,
                 {"Received ABA as received/ABA.85p."},
                 StatusSent,
                 0},
        ModeCase{"FirmwareSendsBadChecksumsAlways",
                 5,
                 true,
                 14,
                 {"failed: Checksum errors on 4 tries of one packet: the transfer ended; ABA was "
                  "not received "
                  "whole and is not kept."},
                 StatusTime,
                 0},
        ModeCase{"FirmwareStopsAfterItsHeader",
                 6,
                 true,
                 120,
                 {"failed: The calculator stopped answering for 5 s: the transfer ended; ABA was "
                  "not received "
                  "whole and is not kept."},
                 StatusQuiet,
                 0}),
    [](const auto& param) { return std::string(param.param.name); });

// A calculator never put into its receive mode, and a file that is no calculator file.
TEST_F(LinkE2e, NoAnswerAndBadFiles) {
    { std::ofstream(work / "notes.85p") << "hello"; }
    // The bad file is rejected on its own and does not stop the one queued after it. prog1.85p is
    // offered at tick 2 and its 100-tick wait ends at about 102, just within the 103 ticks of the
    // run.
    Result r = run({"send notes.85p at 1", "send prog1.85p at 2"}, {"--ticks", "103"});
    EXPECT_EQ(r.exitCode, 0) << "a failed transfer leaves the exit code alone";
    EXPECT_EQ(
        r.err,
        "abacore-headless: link: failed: notes.85p: not a calculator file (it does not start with "
        "\"**TI85**\"); nothing of it is sent.\n"
        "abacore-headless: link: failed: The calculator did not answer within 5 s (is it waiting "
        "in its "
        "receive mode?); not sent: PROG1 (prog1.85p).\n");
    // Three ticks are far too few for the timeout, so the end of the run cancels the waiting
    // transfer. That is reported as a failure too, and with --strict-link it gives exit code 6.
    Result strict = run({"send prog1.85p at 2"}, {"--ticks", "3", "--strict-link"});
    EXPECT_EQ(strict.exitCode, 6);
    EXPECT_EQ(strict.err,
              "abacore-headless: link: failed: Transfer cancelled; not sent: PROG1 (prog1.85p).\n")
        << "the run ended while it waited";
}
