// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/link_packets.h"

// Turns a packet into single bytes for the cable and builds one back from single bytes. Writer and
// reader each count a position through head, data and checksum, and commandCarriesData decides
// whether the last two exist. A writer needs startPacket first and is then drained until
// packetSent; a reader needs startReading and is fed until Complete, after which the checksum and
// fit checks have a meaning.
bool commandCarriesData(uint8_t command) {
    switch (command) {
    case CommandVar:
    case CommandData:
    case CommandSkip:
    case CommandReq:
    case CommandRts: return true;
    default: return false;
    }
}

const char* commandName(uint8_t command) {
    switch (command) {
    case CommandVar: return "VAR";
    case CommandCts: return "CTS";
    case CommandData: return "DATA";
    case CommandSkip: return "SKIP/EXIT";
    case CommandAck: return "ACK";
    case CommandErr: return "ERR";
    case CommandScr: return "SCR";
    case CommandEot: return "EOT";
    case CommandReq: return "REQ";
    case CommandRts: return "RTS";
    default: break;
    }
    static const char hex[] = "0123456789ABCDEF";
    // One buffer per thread: the next unknown command named on the same thread overwrites the text
    // returned before.
    static thread_local char unknown[5] = "0x00";
    unknown[2] = hex[command >> 4];
    unknown[3] = hex[command & 15];
    return unknown;
}

uint16_t linkChecksum(const uint8_t* data, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum += data[i];
    return uint16_t(sum);
}

void startPacket(PacketWriter& writer, uint8_t machineId, uint8_t command, const uint8_t* data,
                 uint16_t lengthField) {
    const bool withData = commandCarriesData(command);
    writer.head[0] = machineId;
    writer.head[1] = command;
    writer.head[2] = uint8_t(lengthField);
    writer.head[3] = uint8_t(lengthField >> 8);
    writer.data = withData ? data : nullptr;
    writer.length = withData ? lengthField : 0;
    // A command without data still sends lengthField in its head, but it counts for nothing here:
    // total stays 4. DATA with 300 bytes has 2C 01 as its length and a total of 306.
    const uint16_t sum = withData ? linkChecksum(data, lengthField) : 0;
    writer.sum[0] = uint8_t(sum);
    writer.sum[1] = uint8_t(sum >> 8);
    writer.position = 0;
    writer.total = withData ? 4 + writer.length + 2 : 4;
}

bool packetSent(const PacketWriter& writer) { return writer.position >= writer.total; }

uint8_t nextPacketByte(PacketWriter& writer) {
    const uint32_t at = writer.position++;
    if (at < 4) return writer.head[at];
    if (at < 4 + writer.length) return writer.data[at - 4];
    return writer.sum[at - 4 - writer.length];
}

void startReading(PacketReader& reader, uint8_t* buffer, uint32_t capacity) {
    reader.position = 0;
    reader.data = buffer;
    reader.capacity = capacity;
    reader.stored = 0;
    reader.runningSum = 0;
}

// `stored` is not reset, so call this before the first data byte: storing goes on at that index in
// the new buffer.
void redirectPacketData(PacketReader& reader, uint8_t* buffer, uint32_t capacity) {
    reader.data = buffer;
    reader.capacity = capacity;
}

bool packetHeaderComplete(const PacketReader& reader) { return reader.position >= 4; }

PacketProgress takePacketByte(PacketReader& reader, uint8_t byte) {
    const uint32_t at = reader.position++;
    if (at < 4) {
        reader.head[at] = byte;
        if (at == 3 && !commandCarriesData(reader.head[1])) return PacketProgress::Complete;
        return PacketProgress::More;
    }
    const uint32_t length = packetLength(reader);
    if (at < 4 + length) {
        reader.runningSum = uint16_t(reader.runningSum + byte);
        if (reader.stored < reader.capacity) reader.data[reader.stored++] = byte;
        return PacketProgress::More;
    }
    reader.sum[at - 4 - length] = byte;
    // With length 0 the checksum is bytes 4 and 5, so the packet still completes only on its sixth
    // byte.
    return at == 4 + length + 1 ? PacketProgress::Complete : PacketProgress::More;
}

bool packetChecksumMatches(const PacketReader& reader) {
    return uint16_t(reader.sum[0] | reader.sum[1] << 8) == reader.runningSum;
}

bool packetDataFits(const PacketReader& reader) { return reader.stored == packetLength(reader); }
