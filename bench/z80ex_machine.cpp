// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/z80ex_machine.h"

#include "core/memory.h"

namespace {

Z80exMachine& machineOf(void* user) { return *static_cast<Z80exMachine*>(user); }

Z80EX_BYTE readMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* user) {
    return readZ80exMemory(machineOf(user), address);
}

void writeMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* user) {
    // Bit 15 is dropped without a ROM check, so a write to 0x4005 changes ram[0x4005], the byte
    // that reads back at 0xC005.
    machineOf(user).ram[address & 0x7FFF] = value;
}

Z80EX_BYTE readPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* user) {
    Z80exMachine& machine = machineOf(user);
    return machine.portIn ? machine.portIn(machine.portUser, uint8_t(port)) : 0xFF;
}

void writePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* user) {
    Z80exMachine& machine = machineOf(user);
    if (machine.portOut) machine.portOut(machine.portUser, uint8_t(port), value);
}

Z80EX_BYTE readInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

}  // namespace

bool createZ80exMachine(Z80exMachine& machine) {
    // The interrupt callback takes no machine because its answer is constant.
    machine.cpu = z80ex_create(readMemory, &machine, writeMemory, &machine, readPort, &machine,
                               writePort, &machine, readInterruptVector, nullptr);
    return machine.cpu != nullptr;
}

void destroyZ80exMachine(Z80exMachine& machine) {
    // A null cpu is skipped and the pointer is cleared afterwards, so a failed creation or a
    // second call does nothing here.
    if (machine.cpu) z80ex_destroy(machine.cpu);
    machine.cpu = nullptr;
}

uint8_t readZ80exMemory(const Z80exMachine& machine, uint16_t address) {
    if (address & 0x8000) return machine.ram[address & 0x7FFF];
    // The mask keeps the page within 0 to 7: romPage 9 selects page 1, and address 0x4005 then
    // reads offset 5 of it.
    if (address & 0x4000)
        return romImage[(machine.romPage & 7u) * romPageSize + (address & 0x3FFFu)];
    // Both top bits are clear here, so the address is below 0x4000 and romPage has no effect.
    return romImage[address];
}

void stepZ80exInstruction(Z80exMachine& machine) {
    // z80ex_step returns after a prefix byte with a nonzero type, so DD 21 takes two steps but
    // counts as one instruction.
    do z80ex_step(machine.cpu);
    while (z80ex_last_op_type(machine.cpu) != 0);
}
