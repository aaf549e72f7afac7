// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/core_reference/reference_cpu.h"

#include <z80ex/z80ex_dasm.h>

namespace {

// Connects libz80ex to a PortTraffic through callbacks that get it as an untyped pointer, and
// steps or disassembles on the machine's memory map. createReferenceCpu has to succeed before any
// stepping.
uint8_t recordIn(void* ports, uint8_t port) { return static_cast<PortTraffic*>(ports)->in(port); }

void recordOut(void* ports, uint8_t port, uint8_t value) {
    static_cast<PortTraffic*>(ports)->out(port, value);
}

Z80EX_BYTE readForDisassembly(Z80EX_WORD address, void* user) {
    return readZ80exMemory(*static_cast<const Z80exMachine*>(user), address);
}

}  // namespace

bool createReferenceCpu(ReferenceCpu& reference) {
    reference.machine.portIn = recordIn;
    reference.machine.portOut = recordOut;
    // This points into the same object, so a ReferenceCpu must stay where it is once created.
    reference.machine.portUser = &reference.ports;
    return createZ80exMachine(reference.machine);
}

void destroyReferenceCpu(ReferenceCpu& reference) { destroyZ80exMachine(reference.machine); }

void stepReference(ReferenceCpu& reference, bool repeating, unsigned maxRepeats) {
    Z80EX_CONTEXT* cpu = reference.machine.cpu;
    uint16_t start = z80ex_get_reg(cpu, regPC);
    stepZ80exInstruction(reference.machine);
    if (!repeating) return;
    // The step above is the first pass, so an LDIR with BC=3 loops twice here, then PC has moved
    // on.
    for (unsigned pass = 1; pass < maxRepeats && z80ex_get_reg(cpu, regPC) == start; ++pass)
        stepZ80exInstruction(reference.machine);
}

void disassembleReference(const ReferenceCpu& reference, uint16_t address, char* text, int size) {
    int cycles = 0, cyclesTaken = 0;
    // The cast only fits the callback's void pointer; readForDisassembly makes it const again.
    z80ex_dasm(text, size, 0, &cycles, &cyclesTaken, readForDisassembly, address,
               const_cast<Z80exMachine*>(&reference.machine));
}
