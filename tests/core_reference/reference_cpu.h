// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The reference processor: libz80ex on the calculator's memory map (bench/z80ex_machine.h),
// its port accesses recorded like the core's.

#include <cstdint>

#include "bench/z80ex_machine.h"
#include "tests/core_reference/port_traffic.h"

struct ReferenceCpu {
    Z80exMachine machine;
    PortTraffic ports;
};

// Creates the z80ex context with its ports recording into reference.ports; returns false when it
// cannot.
bool createReferenceCpu(ReferenceCpu& reference);
void destroyReferenceCpu(ReferenceCpu& reference);

// Runs one whole instruction, prefixes included. A repeating block instruction is run until
// PC leaves it (at most maxRepeats passes), since the core runs it to the end in one step.
void stepReference(ReferenceCpu& reference, bool repeating, unsigned maxRepeats = 70000);

// The instruction at address as z80ex's disassembler reads it through the map.
void disassembleReference(const ReferenceCpu& reference, uint16_t address, char* text, int size);
