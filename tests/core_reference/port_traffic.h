// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The I/O traffic of one instruction, recorded in order for each of the two processors. IN
// reads a value that depends only on the port number, the case's seed and the position of the
// access in the instruction, so both processors read the same bytes when they access the same
// ports in the same order.

#include <array>
#include <cstdint>
#include <string>

struct PortAccess {
    bool isOut;
    uint8_t port;
    uint8_t value;
    bool operator==(const PortAccess&) const = default;
};

struct PortTraffic {
    uint64_t seed = 0;
    unsigned count = 0;  // every access, also those past the capacity of the record
    std::array<PortAccess, 64> accesses{};

    void reset(uint64_t caseSeed);
    uint8_t in(uint8_t port);
    void out(uint8_t port, uint8_t value);
    bool operator==(const PortTraffic& other) const;
    std::string describe() const;
};

// The traffic of the core under test: its portIn and portOut record here.
extern PortTraffic corePorts;
