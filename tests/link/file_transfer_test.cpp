// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Files over the cable, against the fake calculator: a file that is no calculator file is
// refused whole while the others go; received variables land in a real folder as files equal
// to the fixtures.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "link/link_files.h"
#include "tests/link/link_test_support.h"
#include "tests/temporary_folder.h"

namespace fs = std::filesystem;
using namespace linktest;
using fake::Bytes;

namespace {

// Gives the path and not the bytes, since armSendFiles() is handed names and does the reading
// itself.
std::string fixture(const char* name) { return (fs::path(FIXTURE_DIR) / name).string(); }

// The calculator's receive mode accepting every variable: the data of every VAR and DATA.
std::vector<Bytes> acceptAll() {
    std::vector<Bytes> got;
    // Ends at the EOT or when a receive gives up, so a link that falls silent yields a short list
    // instead of hanging the test.
    for (fake::Packet p; fake::receive(p);) {
        if (p.command == 0x92) {
            fake::send(fake::packet(0x56));
            break;
        }
        // Kept before any reply, because the ACK read further down overwrites p. The list
        // alternates: a header, its data, the next header.
        got.push_back(p.data);
        if (p.command == 0x06) {
            fake::send(fake::packet(0x56));
            fake::send(fake::packet(0x09));
            fake::receive(p);  // the ACK of the CTS; the DATA packets follow
        } else {
            fake::send(fake::packet(0x56));
        }
    }
    return got;
}

// The calculator sends one variable as its LINK menu's SEND would.
void calculatorSends(const Bytes& header, const std::vector<Bytes>& parts) {
    // Both replies are read into the same packet and not inspected; what counts is that they come.
    fake::Packet p;
    ASSERT_TRUE(fake::send(fake::packet(0x06, header)));
    // Two packets answer a VAR, the ACK and then the CTS. Both must be taken off the line before
    // the calculator may send again.
    ASSERT_TRUE(fake::receive(p) && fake::receive(p));
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    // Each part travels as a DATA packet of its own and is acknowledged before the next, three
    // times for a backup. A failed assertion leaves only this helper; the test that called it goes
    // on.
    for (const Bytes& part : parts) {
        ASSERT_TRUE(fake::send(fake::packet(0x15, part)));
        ASSERT_TRUE(fake::receive(p));
    }
}

class FileTransfer : public FolderTest<LinkTest> {};

}  // namespace

TEST_F(FileTransfer, BadFilesAreRefusedWholeAndTheRestIsSent) {
    const std::string text = (folder / "notes.85p").string();
    { std::ofstream(text) << "not a calculator file"; }
    Bytes bad = readBytes(fixture("x.85n"));
    // Offset 60 holds the length of the name, 1 for X. Flipping its lowest bit makes it 0, so the
    // sum falls from 03A2 to 03A1, the two numbers in the report below.
    bad[60] ^= 1;  // a data byte: the checksum no longer matches
    const std::string badSum = (folder / "badsum.85n").string();
    {
        // The stream is a temporary: it is closed at the end of the statement, so the file is
        // complete before the link reads it.
        std::ofstream(badSum, std::ios::binary)
            .write(reinterpret_cast<const char*>(bad.data()), long(bad.size()));
    }
    const std::string missing = (folder / "missing.85p").string();

    // Arming succeeds as long as one file is fit to send. The bad ones stand before, between and
    // after good ones, to show that none of them stops the rest.
    ASSERT_TRUE(armSendFiles({text, fixture("group.85g"), badSum, missing, fixture("prog1.85p")}));
    const std::vector<Bytes> got = acceptAll();
    pollLink();
    // Headers and data of PROG1, X, S1 (the group) and PROG1 again.
    ASSERT_EQ(got.size(), 8u);
    // Even indexes hold headers and odd ones data, so four variables make eight entries.
    EXPECT_EQ(got[0], fake::header(10, 0x12, "PROG1"));
    EXPECT_EQ(got[2], fake::header(10, 0x00, "X"));
    EXPECT_EQ(got[4], fake::header(4, 0x0C, "S1"));
    EXPECT_EQ(got[6], fake::header(10, 0x12, "PROG1"));
    EXPECT_EQ(got[7], (Bytes{0x08, 0x00, 0x00, 'D', 'i', 's', 'p', ' ', '4', '2'}));
    // All refusals come before the first Sent line, even though the group stood ahead of two of
    // the refused files in the list.
    EXPECT_EQ(texts(reports()),
              (std::vector<std::string>{
                  "failed: " + text +
                      ": not a calculator file (it does not start with \"**TI85**\"); "
                      "nothing of it is sent.",
                  "failed: " + badSum +
                      ": checksum error: the file says 03A2, its data adds up to 03A1; "
                      "nothing of it is sent.",
                  "failed: " + missing +
                      ": cannot be read (no such file or folder); nothing of it is sent.",
                  "ok: Sent PROG1 (" + fixture("group.85g") + ").",
                  "ok: Sent X (" + fixture("group.85g") + ").",
                  "ok: Sent S1 (" + fixture("group.85g") + ").",
                  "ok: Sent PROG1 (" + fixture("prog1.85p") + ")."}));

    EXPECT_FALSE(armSendFiles({text})) << "nothing valid: nothing armed";
    EXPECT_TRUE(linkIdle());
    // Only the new refusal is counted: the seven lines compared above are gone once reports() has
    // returned them.
    EXPECT_EQ(reports().size(), 1u);
}

// A file is read only as far as a calculator file can go: a huge one (sparse here, 6 GiB) is
// refused by its signature or its size at once, without being read.
TEST_F(FileTransfer, HugeFilesAreRefusedWithoutBeingRead) {
    const std::string huge = (folder / "huge.85p").string(), plain = (folder / "huge.bin").string();
    const std::string atLimit = (folder / "limit.85p").string(),
                      overLimit = (folder / "over.85p").string();
    {
        std::ofstream(huge, std::ios::binary) << "**TI85**";
        std::ofstream(plain, std::ios::binary) << "not one";
        std::ofstream(atLimit, std::ios::binary) << "**TI85**";
        std::ofstream(overLimit, std::ios::binary) << "**TI85**";
    }
    fs::resize_file(huge, uint64_t(6) << 30);
    fs::resize_file(plain, uint64_t(6) << 30);
    fs::resize_file(atLimit, 65535 + 57);
    fs::resize_file(overLimit, 65535 + 58);
    const auto reasonFor = [](const std::string& name) {
        CalculatorFile file;
        std::string reason;
        EXPECT_FALSE(readCalculatorFile(name, file, reason));
        return reason;
    };
    EXPECT_EQ(reasonFor(huge), huge +
                                   ": too large for a calculator file (6442450944 bytes; one "
                                   "holds at most 65592)");
    EXPECT_EQ(reasonFor(plain),
              plain + ": not a calculator file (it does not start with \"**TI85**\")");
    EXPECT_EQ(
        reasonFor(overLimit),
        overLimit + ": too large for a calculator file (65593 bytes; one holds at most 65592)");
    EXPECT_EQ(reasonFor(atLimit).find("too large"), std::string::npos) << "read and parsed";
}

TEST_F(FileTransfer, ReceivedVariablesBecomeFiles) {
    ASSERT_TRUE(armReceiveInto(folder.string()));
    calculatorSends(fake::header(10, 0x12, "PROG1"),
                    {{0x08, 0x00, 0x00, 'D', 'i', 's', 'p', ' ', '4', '2'}});
    calculatorSends(fake::header(10, 0x00, "X"),
                    {{0x00, 0x00, 0xFC, 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x98}});
    Bytes part2;
    // The values wrap at 256: for i = 37 the result is 262, stored as 6. They must equal the
    // second part of memory.85b, which the received file is compared with.
    for (int i = 0; i < 300; ++i) part2.push_back(uint8_t(i * 7 + 3));
    Bytes part1;
    for (int i = 0; i < 16; ++i) part1.push_back(uint8_t(i));
    // Written out by hand because a backup's header has no name: length 16 of part 1, type 0x1D,
    // length 0x012C = 300 of part 2, length 4 of part 3, and the address 0x8A00.
    calculatorSends({16, 0, 0x1D, 0x2C, 0x01, 4, 0, 0x00, 0x8A},
                    {part1, part2, {0x85, 0x86, 0x87, 0x88}});
    // One more PROG1: a second file, not over the first.
    calculatorSends(fake::header(10, 0x12, "PROG1"),
                    {{0x08, 0x00, 0x00, 'D', 'i', 's', 'p', ' ', '4', '2'}});
    // The EOT ends the receiving; it is answered by an ACK alone.
    ASSERT_TRUE(fake::send(fake::packet(0x92)));
    fake::Packet ack;
    ASSERT_TRUE(fake::receive(ack));
    pollLink();
    EXPECT_TRUE(linkIdle());
    std::vector<std::string> t = texts(reports());
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], "ok: Received PROG1 as " + (folder / "PROG1.85p").string() + ".");
    EXPECT_EQ(t[3], "ok: Received PROG1 as " + (folder / "PROG1-2.85p").string() + ".");
    // Equal to the fixtures but for the comment.
    auto withoutComment = [](Bytes b) {
        // Blanks offsets 11 to 52. The checksum does not cover the comment, so every other byte,
        // the checksum included, has to match.
        std::fill(b.begin() + 11, b.begin() + 53, 0);
        return b;
    };
    EXPECT_EQ(withoutComment(readBytes(folder / "PROG1.85p")),
              withoutComment(readBytes(fixture("prog1.85p"))));
    EXPECT_EQ(withoutComment(readBytes(folder / "PROG1-2.85p")),
              withoutComment(readBytes(fixture("prog1.85p"))));
    EXPECT_EQ(withoutComment(readBytes(folder / "X.85n")),
              withoutComment(readBytes(fixture("x.85n"))));
    EXPECT_EQ(withoutComment(readBytes(folder / "backup.85b")),
              withoutComment(readBytes(fixture("memory.85b"))));
    size_t files = 0;
    // Counts everything in the folder, so a leftover under a temporary name would make it five.
    for (const auto& e : fs::directory_iterator(folder)) files += e.is_regular_file();
    EXPECT_EQ(files, 4u) << "no temporary file left";
}

// A variable cut off by the calculator's silence is not written at all.
TEST_F(FileTransfer, NothingReceivedHalf) {
    ASSERT_TRUE(armReceiveInto(folder.string()));
    calculatorSends(fake::header(1, 0x00, "A"), {{7}});
    ASSERT_TRUE(fake::send(fake::packet(0x06, fake::header(3, 0x00, "B"))));
    fake::Packet p;
    // Takes the ACK and the CTS for B and then sends nothing more: the header is known, the data
    // never comes.
    ASSERT_TRUE(fake::receive(p) && fake::receive(p));
    pollLink();
    // The poll before this runs while the clock still stands, so it sees no timeout; the one after
    // it sees the whole period gone by. A was complete by then and stays.
    clockNow += linkTimeoutMilliseconds;
    pollLink();
    EXPECT_TRUE(linkIdle());
    EXPECT_EQ(
        texts(reports()),
        (std::vector<std::string>{"ok: Received A as " + (folder / "A.85n").string() + ".",
                                  "failed: The calculator stopped answering for 5 s: the transfer "
                                  "ended; B was not received whole and is not kept."}));
    EXPECT_TRUE(fs::exists(folder / "A.85n"));
    EXPECT_FALSE(fs::exists(folder / "B.85n"));
}
