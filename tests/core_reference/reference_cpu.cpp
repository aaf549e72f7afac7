#include "tests/core_reference/reference_cpu.h"

#include <z80ex/z80ex_dasm.h>

#include "core/memory.h"

namespace {

uint8_t readMapped(const ReferenceCpu& reference, uint16_t address) {
    if (address & 0x8000) return reference.ram[address & 0x7FFF];
    if (address & 0x4000) return romImage[(reference.romPage & 7u) * 0x4000u + (address & 0x3FFFu)];
    return romImage[address];
}

Z80EX_BYTE readMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* user) {
    return readMapped(*static_cast<ReferenceCpu*>(user), address);
}

void writeMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* user) {
    static_cast<ReferenceCpu*>(user)->ram[address & 0x7FFF] = value;
}

// The calculator decodes only the low byte of the I/O address.
Z80EX_BYTE readPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* user) {
    return static_cast<ReferenceCpu*>(user)->ports.in(uint8_t(port));
}

void writePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* user) {
    static_cast<ReferenceCpu*>(user)->ports.out(uint8_t(port), value);
}

Z80EX_BYTE readInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

Z80EX_BYTE readForDisassembly(Z80EX_WORD address, void* user) {
    return readMapped(*static_cast<const ReferenceCpu*>(user), address);
}

void stepWhole(Z80EX_CONTEXT* cpu) {
    do z80ex_step(cpu);
    while (z80ex_last_op_type(cpu) != 0);
}

}  // namespace

bool createReferenceCpu(ReferenceCpu& reference) {
    reference.cpu = z80ex_create(readMemory, &reference, writeMemory, &reference, readPort,
                                 &reference, writePort, &reference, readInterruptVector, nullptr);
    return reference.cpu != nullptr;
}

void destroyReferenceCpu(ReferenceCpu& reference) {
    if (reference.cpu) z80ex_destroy(reference.cpu);
    reference.cpu = nullptr;
}

void stepReference(ReferenceCpu& reference, bool repeating, unsigned maxRepeats) {
    uint16_t start = z80ex_get_reg(reference.cpu, regPC);
    stepWhole(reference.cpu);
    if (!repeating) return;
    for (unsigned pass = 1; pass < maxRepeats && z80ex_get_reg(reference.cpu, regPC) == start;
         ++pass)
        stepWhole(reference.cpu);
}

void disassembleReference(const ReferenceCpu& reference, uint16_t address, char* text, int size) {
    int cycles = 0, cyclesTaken = 0;
    z80ex_dasm(text, size, 0, &cycles, &cyclesTaken, readForDisassembly, address,
               const_cast<ReferenceCpu*>(&reference));
}
