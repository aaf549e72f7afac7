// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The link protocol's packets. Every packet is a machine ID byte, a command byte and a 16-bit
// little-endian length; a command that carries data follows with `length` data bytes and a
// 16-bit little-endian checksum, the low 16 bits of the sum of the data bytes. A command
// without data still carries a length field, which may be non-zero and means nothing.
//
// PacketWriter and PacketReader move one byte at a time, as the bit handshake hands them over;
// neither allocates, so both serve on the emulation thread.

#include <cstddef>
#include <cstdint>

// Machine IDs: who sends the packet.
inline constexpr uint8_t computerMachineId = 0x05;    // a computer sending to this calculator
inline constexpr uint8_t calculatorMachineId = 0x85;  // the calculator

enum LinkCommand : uint8_t {
    CommandVar = 0x06,   // variable header
    CommandCts = 0x09,   // clear to send
    CommandData = 0x15,  // the variable's bytes
    CommandSkip = 0x36,  // SKIP/EXIT: one data byte, a SkipReason
    CommandAck = 0x56,   // acknowledged
    CommandErr = 0x5A,   // checksum error: send the same packet again
    CommandScr = 0x6D,   // screenshot request
    CommandEot = 0x92,   // end of transmission
    CommandReq = 0xA2,   // request a variable
    CommandRts = 0xC9,   // request to send
};

// The data byte of a SKIP/EXIT packet.
enum SkipReason : uint8_t { SkipExit = 1, SkipSkip = 2, SkipOutOfMemory = 3 };

// True for the commands that carry data and a checksum.
bool commandCarriesData(uint8_t command);
// "VAR", "CTS", ..., or "0x.." for an unknown command; a static text.
const char* commandName(uint8_t command);

uint16_t linkChecksum(const uint8_t* data, size_t length);

// ---- sending

struct PacketWriter {
    uint8_t head[4];
    const uint8_t* data;  // not owned; must stay until the packet is sent
    uint32_t length;      // data bytes (0 for a command without data)
    uint8_t sum[2];
    uint32_t position;  // bytes handed out so far
    uint32_t total;     // 4, or 4 + length + 2
};

// Starts a packet. For a command without data `data` is ignored and `lengthField` is sent as
// the length (usually 0); for one with data, lengthField must equal the data's length.
void startPacket(PacketWriter& writer, uint8_t machineId, uint8_t command, const uint8_t* data,
                 uint16_t lengthField);
bool packetSent(const PacketWriter& writer);
// The next byte to send; call only while !packetSent.
uint8_t nextPacketByte(PacketWriter& writer);

// ---- receiving

enum class PacketProgress { More, Complete };

struct PacketReader {
    uint8_t head[4];
    uint32_t position;  // bytes taken so far
    uint8_t* data;      // where the data goes: `capacity` bytes
    uint32_t capacity;
    uint32_t stored;      // data bytes stored (a longer packet's excess is dropped)
    uint16_t runningSum;  // of every data byte taken, stored or not
    uint8_t sum[2];
};

// Starts reading a packet: data bytes go to `buffer` (capacity bytes at most). The buffer may
// be changed with redirectPacketData once the header is in (packetHeaderComplete).
void startReading(PacketReader& reader, uint8_t* buffer, uint32_t capacity);
PacketProgress takePacketByte(PacketReader& reader, uint8_t byte);
bool packetHeaderComplete(const PacketReader& reader);
void redirectPacketData(PacketReader& reader, uint8_t* buffer, uint32_t capacity);

inline uint8_t packetMachineId(const PacketReader& r) { return r.head[0]; }
inline uint8_t packetCommand(const PacketReader& r) { return r.head[1]; }
inline uint16_t packetLength(const PacketReader& r) { return uint16_t(r.head[2] | r.head[3] << 8); }
// For a complete packet with data: whether its checksum matches and all of it was stored.
bool packetChecksumMatches(const PacketReader& reader);
bool packetDataFits(const PacketReader& reader);
