// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The packet layer on its own: the bytes each command becomes, checksums, and reading packets
// back one byte at a time, malformed ones included.
#include <gtest/gtest.h>

#include <vector>

#include "link/link_packets.h"
#include "link/link_variable.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes written(uint8_t id, uint8_t command, const Bytes& data, uint16_t lengthField) {
    PacketWriter w;
    startPacket(w, id, command, data.data(), lengthField);
    Bytes out;
    while (!packetSent(w)) out.push_back(nextPacketByte(w));
    return out;
}

}  // namespace

TEST(LinkChecksum, LowSixteenBitsOfTheSum) {
    EXPECT_EQ(linkChecksum(nullptr, 0), 0);
    const Bytes small{0x01, 0x02, 0xFF};
    EXPECT_EQ(linkChecksum(small.data(), small.size()), 0x0102);
    const Bytes many(300, 0xFF);  // 76500 = 0x12AD4: the carry out of 16 bits is dropped
    EXPECT_EQ(linkChecksum(many.data(), many.size()), 0x2AD4);
}

// Every command: which carry data, their names, and the bytes they become.
TEST(LinkPackets, EveryCommand) {
    struct Case {
        uint8_t command;
        bool data;
        const char* name;
    } cases[] = {
        {CommandVar, true, "VAR"},        {CommandCts, false, "CTS"}, {CommandData, true, "DATA"},
        {CommandSkip, true, "SKIP/EXIT"}, {CommandAck, false, "ACK"}, {CommandErr, false, "ERR"},
        {CommandScr, false, "SCR"},       {CommandEot, false, "EOT"}, {CommandReq, true, "REQ"},
        {CommandRts, true, "RTS"},
    };
    const Bytes data{0x10, 0x20, 0x30};
    for (const Case& c : cases) {
        EXPECT_EQ(commandCarriesData(c.command), c.data) << c.name;
        EXPECT_STREQ(commandName(c.command), c.name);
        Bytes expected{0x05, c.command, 0x03, 0x00};
        if (c.data) expected.insert(expected.end(), {0x10, 0x20, 0x30, 0x60, 0x00});
        EXPECT_EQ(written(computerMachineId, c.command, data, 3), expected) << c.name;
    }
    EXPECT_STREQ(commandName(0x07), "0x07");
    // A packet without data sends its length field as given and nothing after it.
    EXPECT_EQ(written(calculatorMachineId, CommandAck, {}, 0x1234),
              (Bytes{0x85, 0x56, 0x34, 0x12}));
}

// Reading: a packet without data is complete after its length field whatever that says; one
// with data after its checksum; a wrong checksum and data longer than the buffer show.
TEST(LinkPackets, ReadingBack) {
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t capacity;
        size_t completeAt;  // bytes taken when the packet is complete
        bool checksumOk, fits;
        Bytes data;
    } cases[] = {
        {"ACK with a length", {0x85, 0x56, 0x09, 0x00}, 8, 4, true, true, {}},
        {"CTS", {0x85, 0x09, 0x00, 0x00}, 8, 4, true, true, {}},
        {"VAR", {0x85, 0x06, 0x02, 0x00, 0xAA, 0x01, 0xAB, 0x00}, 8, 8, true, true, {0xAA, 0x01}},
        {"empty DATA", {0x85, 0x15, 0x00, 0x00, 0x00, 0x00}, 8, 6, true, true, {}},
        {"bad checksum", {0x85, 0x15, 0x01, 0x00, 0x07, 0x08, 0x00}, 8, 7, false, true, {0x07}},
        {"too long", {0x85, 0x15, 0x03, 0x00, 1, 2, 3, 6, 0}, 2, 9, true, false, {1, 2}},
    };
    for (const Case& c : cases) {
        uint8_t buffer[8] = {};
        PacketReader r;
        startReading(r, buffer, c.capacity);
        size_t taken = 0;
        PacketProgress progress = PacketProgress::More;
        while (progress == PacketProgress::More && taken < c.bytes.size())
            progress = takePacketByte(r, c.bytes[taken++]);
        EXPECT_EQ(progress, PacketProgress::Complete) << c.what;
        EXPECT_EQ(taken, c.completeAt) << c.what;
        EXPECT_EQ(packetCommand(r), c.bytes[1]) << c.what;
        if (commandCarriesData(packetCommand(r))) {
            EXPECT_EQ(packetChecksumMatches(r), c.checksumOk) << c.what;
            EXPECT_EQ(packetDataFits(r), c.fits) << c.what;
            EXPECT_EQ(Bytes(buffer, buffer + r.stored), c.data) << c.what;
        }
    }
}

TEST(LinkVariableHeader, WrittenAndRead) {
    LinkVariable program{0x12, "PROG1", {Bytes(0x0123, 0)}, 0};
    const Bytes h = variableHeader(program);
    EXPECT_EQ(h, (Bytes{0x23, 0x01, 0x12, 0x05, 'P', 'R', 'O', 'G', '1'}));
    HeaderInfo info;
    ASSERT_TRUE(readVariableHeader(h.data(), h.size(), info));
    EXPECT_EQ(info.type, 0x12);
    EXPECT_EQ(info.partCount, 1);
    EXPECT_EQ(info.partLengths[0], 0x0123);
    EXPECT_EQ(std::string(info.name, info.nameLength), "PROG1");

    LinkVariable whole{backupType, "", {Bytes(3), Bytes(0x200), Bytes(1)}, 0x8ABC};
    const Bytes b = variableHeader(whole);
    EXPECT_EQ(b, (Bytes{0x03, 0x00, 0x1D, 0x00, 0x02, 0x01, 0x00, 0xBC, 0x8A}));
    ASSERT_TRUE(readVariableHeader(b.data(), b.size(), info));
    EXPECT_EQ(info.partCount, 3);
    EXPECT_EQ(info.partLengths[1], 0x200);
    EXPECT_EQ(info.backupAddress, 0x8ABC);

    struct Bad {
        const char* what;
        Bytes header;
    } bad[] = {
        {"too short", {0x01, 0x00, 0x00}},
        {"name length past the header", {0x01, 0x00, 0x00, 0x01}},
        {"name longer than 8",
         {0x01, 0x00, 0x00, 0x09, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}},
        {"length byte and name differ", {0x01, 0x00, 0x00, 0x02, 'A'}},
        {"backup header of 8 bytes", {0x03, 0x00, 0x1D, 0x00, 0x02, 0x01, 0x00, 0xBC}},
    };
    for (const Bad& c : bad)
        EXPECT_FALSE(readVariableHeader(c.header.data(), c.header.size(), info)) << c.what;
}
