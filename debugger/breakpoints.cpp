// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "debugger/breakpoints.h"

#include <algorithm>
#include <cstdio>

// Holds the set of breakpoints and watches that the debugging loop consults, and the functions
// that change it. An execution breakpoint is kept twice, as a list entry and as a bit in
// executionMap, so the list and the map have to change together. The functions that can refuse
// check their arguments before touching either.
Breakpoints breakpoints;

namespace {

// Eight addresses share a byte: 0x4003 is bit 3 of byte 0x800.
void markAddress(uint16_t address, bool set) {
    uint8_t bit = uint8_t(1u << (address & 7));
    if (set) breakpoints.executionMap[address >> 3] |= bit;
    else breakpoints.executionMap[address >> 3] &= uint8_t(~bit);
}

}  // namespace

bool addExecutionBreakpoint(uint16_t address, int page, uint32_t count, std::string& error) {
    // A page of -1 means no page and passes both tests.
    if (page >= 0 && (address & 0xC000) != 0x4000) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "a ROM page belongs to addresses 4000-7FFF only, not to %04X", address);
        error = text;
        return false;
    }
    if (page > 7) {
        error = "the ROM pages are 0 to 7";
        return false;
    }
    // Duplicates are kept: a second breakpoint at the address gets its own entry and hit count but
    // shares the bit.
    breakpoints.execution.push_back({address, page, count, 0});
    markAddress(address, true);
    return true;
}

bool removeExecutionBreakpoint(uint16_t address) {
    auto& list = breakpoints.execution;
    auto end = std::remove_if(list.begin(), list.end(),
                              [&](const ExecutionBreakpoint& b) { return b.address == address; });
    bool removed = end != list.end();
    list.erase(end, list.end());
    // Clearing the shared bit is right because the erase above dropped all the entries at this
    // address.
    markAddress(address, false);
    return removed;
}

bool hasExecutionBreakpoint(uint16_t address) {
    return breakpoints.executionMap[address >> 3] & (1u << (address & 7));
}

bool toggleExecutionBreakpoint(uint16_t address) {
    if (removeExecutionBreakpoint(address)) return false;
    // Page -1 passes both checks, so no message can come back.
    std::string unused;
    return addExecutionBreakpoint(address, -1, 0, unused);
}

bool addMemoryWatch(uint32_t first, uint32_t last, WatchKind kind, std::string& error) {
    char text[96];
    if (first > 0xFFFF || last > 0xFFFF) {
        std::snprintf(text, sizeof text, "a watch lies in 0000-FFFF");
        error = text;
        return false;
    }
    // Equal ends are accepted and watch a single byte.
    if (last < first) {
        std::snprintf(text, sizeof text,
                      "the range %04X-%04X wraps past FFFF: give its first address first",
                      unsigned(first), unsigned(last));
        error = text;
        return false;
    }
    breakpoints.memory.push_back({uint16_t(first), uint16_t(last), kind});
    return true;
}

void addPortWatch(uint8_t port, WatchKind kind) { breakpoints.ports.push_back({port, kind}); }

// Assigning a fresh value also resets onInterrupt and the map, which emptying the lists would
// leave behind.
void clearBreakpoints() { breakpoints = Breakpoints{}; }

bool anyBreakpoint() {
    return !breakpoints.execution.empty() || !breakpoints.memory.empty() ||
           !breakpoints.ports.empty() || breakpoints.onInterrupt;
}
