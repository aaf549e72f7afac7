// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The calculator's side of the cable, written for the tests from the protocol itself: it
// drives the real port 7 (portIn/portOut) as firmware would, bit by bit, with loop-count
// timeouts, and builds and checks its packets by hand. Nothing of link/ is used here, so a
// fault in the computer's end cannot cancel out in the test.

#include <cstdint>
#include <vector>

#include "core/io_bus.h"

namespace fake {

using Bytes = std::vector<uint8_t>;

// Port reads a wait takes before it gives up.
inline uint32_t patience = 20000;

inline bool waitFor(uint8_t mask, uint8_t value) {
    for (uint32_t n = 0; n < patience; ++n)
        if ((portIn(7) & mask) == value) return true;
    return false;
}

// One byte, least significant bit first: pull red for 0, white for 1, wait for the other line,
// release, wait for both lines high.
inline bool sendByte(uint8_t byte) {
    for (int bit = 0; bit < 8; ++bit) {
        const bool one = byte >> bit & 1;
        if (!waitFor(3, 3)) return false;
        portOut(7, one ? 0xE8 : 0xD4);
        if (!waitFor(one ? 1 : 2, 0)) return false;  // the acknowledgement
        portOut(7, 0xC0);
        if (!waitFor(3, 3)) return false;
    }
    return true;
}

inline bool receiveByte(uint8_t& byte) {
    byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
        uint8_t lines = 3;
        for (uint32_t n = 0; n < patience && lines == 3; ++n) lines = portIn(7) & 3;
        if (lines == 2) {  // red low: a 0; acknowledge on white
            portOut(7, 0xE8);
            if (!waitFor(1, 1)) return false;
        } else if (lines == 1) {  // white low: a 1; acknowledge on red
            byte = uint8_t(byte | 1 << bit);
            portOut(7, 0xD4);
            if (!waitFor(2, 2)) return false;
        } else {
            return false;
        }
        portOut(7, 0xC0);
    }
    return true;
}

inline bool carriesData(uint8_t command) {
    return command == 0x06 || command == 0x15 || command == 0x36 || command == 0xA2 ||
           command == 0xC9;
}

inline uint16_t sum(const Bytes& data) {
    uint32_t s = 0;
    for (uint8_t b : data) s += b;
    return uint16_t(s);
}

// The packet's bytes as the calculator sends them (machine ID 0x85).
inline Bytes packet(uint8_t command, const Bytes& data = {}, int checksumDelta = 0) {
    Bytes bytes;
    bytes.reserve(data.size() + 6);
    for (uint8_t b : {uint8_t(0x85), command, uint8_t(data.size()), uint8_t(data.size() >> 8)})
        bytes.push_back(b);
    if (!carriesData(command)) return bytes;
    for (uint8_t b : data) bytes.push_back(b);
    const uint16_t s = uint16_t(sum(data) + checksumDelta);
    bytes.push_back(uint8_t(s));
    bytes.push_back(uint8_t(s >> 8));
    return bytes;
}

inline bool send(const Bytes& bytes) {
    for (uint8_t b : bytes)
        if (!sendByte(b)) return false;
    return true;
}

struct Packet {
    uint8_t machineId = 0, command = 0;
    uint16_t length = 0;
    Bytes data;
    bool checksumOk = false;
};

inline bool receive(Packet& p) {
    uint8_t head[4];
    for (uint8_t& b : head)
        if (!receiveByte(b)) return false;
    p = {head[0], head[1], uint16_t(head[2] | head[3] << 8), {}, true};
    if (!carriesData(p.command)) return true;
    p.data.resize(p.length);
    for (uint8_t& b : p.data)
        if (!receiveByte(b)) return false;
    uint8_t lo, hi;
    if (!receiveByte(lo) || !receiveByte(hi)) return false;
    p.checksumOk = uint16_t(lo | hi << 8) == sum(p.data);
    return true;
}

// A variable header: data length, type, name length, name.
inline Bytes header(uint16_t length, uint8_t type, const char* name) {
    Bytes h{uint8_t(length), uint8_t(length >> 8), type, 0};
    for (const char* c = name; *c; ++c) h.push_back(uint8_t(*c));
    h[3] = uint8_t(h.size() - 4);
    return h;
}

}  // namespace fake
