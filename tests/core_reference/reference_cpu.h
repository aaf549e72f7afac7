#pragma once
// libz80ex driven through the calculator's memory map: reads translate with the same ROM page
// into the same 128 KB romImage (which neither processor writes), every write goes to its own
// copy of RAM at address & 0x7FFF, and port accesses are recorded like the core's.

#include <z80ex/z80ex.h>

#include <cstdint>

#include "tests/core_reference/port_traffic.h"

struct ReferenceCpu {
    Z80EX_CONTEXT* cpu = nullptr;
    uint8_t ram[0x8000] = {};
    uint8_t romPage = 0;
    PortTraffic ports;
};

// Creates the z80ex context with the callbacks above; returns false when it cannot.
bool createReferenceCpu(ReferenceCpu& reference);
void destroyReferenceCpu(ReferenceCpu& reference);

// Runs one whole instruction, prefixes included. A repeating block instruction is run until
// PC leaves it (at most maxRepeats passes), since the core runs it to the end in one step.
void stepReference(ReferenceCpu& reference, bool repeating, unsigned maxRepeats = 70000);

// The instruction at address as z80ex's disassembler reads it through the map.
void disassembleReference(const ReferenceCpu& reference, uint16_t address, char* text, int size);
