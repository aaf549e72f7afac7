// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The core's port stand-in for the reference comparison, and the shared record of port traffic.
#include "tests/core_reference/port_traffic.h"

#include <algorithm>
#include <cstdio>

#include "core/io_bus.h"

// Hands the core's port reads and writes to one shared record, while the reference processor fills
// a PortTraffic of its own. Both must be reset with the same seed before a run; afterwards
// operator== compares the two records and describe prints them.
PortTraffic corePorts;

uint8_t portIn(uint8_t port) { return corePorts.in(port); }
void portOut(uint8_t port, uint8_t value) { corePorts.out(port, value); }

void PortTraffic::reset(uint64_t caseSeed) {
    seed = caseSeed;
    count = 0;
}

uint8_t PortTraffic::in(uint8_t port) {
    // An OUT advances count too, so one extra or missing access changes the input of the mix for
    // the INs after it.
    uint64_t x = seed ^ (uint64_t(port) << 32) ^ (uint64_t(count) << 48);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    auto value = uint8_t(x ^ (x >> 31));
    if (count < accesses.size()) accesses[count] = {false, port, value};
    ++count;
    return value;
}

void PortTraffic::out(uint8_t port, uint8_t value) {
    if (count < accesses.size()) accesses[count] = {true, port, value};
    ++count;
}

bool PortTraffic::operator==(const PortTraffic& other) const {
    if (count != other.count) return false;
    // Past 64 accesses only the totals are compared: with 70 on each side, the first 64 entries
    // decide.
    unsigned stored = std::min<unsigned>(count, unsigned(accesses.size()));
    return std::equal(accesses.begin(), accesses.begin() + stored, other.accesses.begin());
}

std::string PortTraffic::describe() const {
    if (count == 0) return "none";
    std::string text;
    unsigned stored = std::min<unsigned>(count, unsigned(accesses.size()));
    for (unsigned k = 0; k < stored; ++k) {
        char item[32];
        std::snprintf(item, sizeof item, "%s%s %02X=%02X", k ? ", " : "",
                      accesses[k].isOut ? "OUT" : "IN", accesses[k].port, accesses[k].value);
        text += item;
    }
    // Here count - stored accesses were counted but not kept, so the text gives the full total.
    if (count > stored) text += ", ... (" + std::to_string(count) + " in all)";
    return text;
}
