// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The data accesses an instruction is about to make, decoded from its bytes and the registers
// as they stand, for the memory and port watches: the debugging loop decodes them before it
// runs the instruction, so that the core's handlers and memory accessors stay as they are.
// Instruction fetches are not data accesses; a conditional CALL or RET pushes or pops only
// when its condition holds; a repeating block instruction, which the core runs to its end in
// one go, makes the accesses of all its passes (CPIR and CPDR up to the byte that matches).
// The push of an accepted interrupt belongs to no instruction: the watches do not see it (the
// interrupt breakpoint does).

#include <cstdint>

// `count` bytes from `address` on, each `step` (+1 or -1) from the one before, wrapping.
struct MemoryAccess {
    uint16_t address;
    uint32_t count;  // 1, 2 for a word, up to 65536 for a block instruction
    int8_t step;
    bool write;
};

struct Accesses {
    MemoryAccess memory[3];
    unsigned memoryCount = 0;
    int portRead = -1, portWrite = -1;  // the port number, or -1 (repeated by INIR and the like)
};

Accesses instructionAccesses(const uint8_t bytes[4]);
