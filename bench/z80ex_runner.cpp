/*
 * Runs the workload on libz80ex in a single call, its state in a local Machine that the callbacks
 * reach through their user pointer. The loop steps until the OUT callback sets done, so a program
 * that never writes to that port never returns.
 */
#include "bench/z80ex_runner.h"

#include <z80ex/z80ex.h>

#include "bench/workload_image.h"
#include "core/memory.h"

namespace {

struct Machine {
    uint8_t* ram;
    uint8_t page;
    bool done;
};

Z80EX_BYTE readMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* user) {
    auto* m = static_cast<Machine*>(user);
    if (address & 0x8000) return m->ram[address & 0x7FFF];
    // The page is used unmasked, so the caller must pass one that romImage holds.
    if (address & 0x4000) return romImage[m->page * romPageSize + (address & 0x3FFFu)];
    return romImage[address];
}

void writeMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* user) {
    static_cast<Machine*>(user)->ram[address & 0x7FFF] = value;
}

Z80EX_BYTE readPort(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }

void writePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE, void* user) {
    if (uint8_t(port) == workloadDonePort) static_cast<Machine*>(user)->done = true;
}

Z80EX_BYTE readInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

}  // namespace

uint64_t runZ80ex(uint8_t* ramImage, uint8_t page) {
    Machine machine{ramImage, page, false};
    Z80EX_CONTEXT* cpu = z80ex_create(readMemory, &machine, writeMemory, &machine, readPort,
                                      &machine, writePort, &machine, readInterruptVector, nullptr);
    // Zero can only mean that no context was created, since a finished run counts at least its
    // OUT.
    if (!cpu) return 0;
    z80ex_set_reg(cpu, regPC, workloadOrigin);
    uint64_t instructions = 0;
    while (!machine.done) {
        z80ex_step(cpu);
        // A prefix step adds 0 and the step completing the instruction adds 1.
        instructions += z80ex_last_op_type(cpu) == 0;
    }
    z80ex_destroy(cpu);
    return instructions;
}
