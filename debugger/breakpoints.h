// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What stops the debugging run loop (debugger/debug_loop.h): breakpoints on execution, memory
// and port watches, and the acceptance of an interrupt. Changed only while no run loop runs
// (the programs pause the emulation thread first).

#include <cstdint>
#include <string>
#include <vector>

// Execution at an address; in 0x4000-0x7FFF optionally only with a given ROM page mapped
// there. With a hit count of N it stops at the Nth arrival and at every one after it.
struct ExecutionBreakpoint {
    uint16_t address;
    int page = -1;       // 0-7, or -1 for any
    uint32_t count = 0;  // 0 and 1: every arrival
    uint32_t hits = 0;   // arrivals so far
};

enum class WatchKind : uint8_t { Read = 1, Write = 2 };

// Data accesses to first..last (no wrap past 0xFFFF), instruction fetches not counted.
struct MemoryWatch {
    uint16_t first, last;
    WatchKind kind;
};

struct PortWatch {
    uint8_t port;
    WatchKind kind;
};

struct Breakpoints {
    std::vector<ExecutionBreakpoint> execution;
    std::vector<MemoryWatch> memory;
    std::vector<PortWatch> ports;
    bool onInterrupt = false;
    // One bit per address that has an execution breakpoint, for the loop's test.
    uint8_t executionMap[0x10000 / 8] = {};
};

extern Breakpoints breakpoints;

// Each returns false with a message when the breakpoint cannot be set (nothing changes then).
bool addExecutionBreakpoint(uint16_t address, int page, uint32_t count, std::string& error);
// Removes every execution breakpoint at the address; false when there was none.
bool removeExecutionBreakpoint(uint16_t address);
// Adds it when there is none at the address, removes the address's otherwise; the new state.
bool toggleExecutionBreakpoint(uint16_t address);
bool hasExecutionBreakpoint(uint16_t address);
bool addMemoryWatch(uint32_t first, uint32_t last, WatchKind kind, std::string& error);
void addPortWatch(uint8_t port, WatchKind kind);
void clearBreakpoints();

// True when any breakpoint or watch is set (the programs then run the debugging loop).
bool anyBreakpoint();
