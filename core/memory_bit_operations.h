// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The CB group's operations on a byte in memory, shared by CB on (HL) (core/instructions_cb.cpp)
// and the indexed bit group DD CB d / FD CB d on (IX+d) and (IY+d) (core/instructions_index.cpp).
// Each takes the effective address; the byte is read through the memory map and the result is
// written into RAM at address & 0x7FFF, so an operation on a ROM address reads the ROM byte and
// leaves the ROM unchanged.
//
// Sub-opcode x = bits 7-6, y = bits 5-3; the operand field z (bits 2-0) is 6, (HL):
//   rotates and shifts 00 yyy 110 (RLC, RRC, RL, RR, SLA, SRA, SLL, SRL): F rebuilt by
//     shiftFlags: S, Z, parity, C = the bit shifted out; H, N and bits 5 and 3 are 0 (the Z80
//     copies bits 5 and 3 from the result). y = 6, the undocumented SLL, is illegal.
//   BIT b 01 bbb 110: bit8 (Z := bit b is 0, H := 1, N := 0; S, bits 5 and 3, P/V and C kept;
//     the Z80 sets S and P/V from the tested bit); read only.
//   RES b 10 bbb 110, SET b 11 bbb 110: only bit b changes; flags unchanged.

#include <cstdint>

#include "core/alu.h"
#include "core/memory.h"
#include "core/operands.h"

using MemoryBitOperation = void (*)(uint16_t address);

template <unsigned Y>
void shiftAt(uint16_t address) {
    writeByte(address, shiftOperation<Y>(readByte(address)));
}

template <unsigned B>
void testBitAt(uint16_t address) {
    bit8(B, readByte(address));
}

template <unsigned B>
void resetBitAt(uint16_t address) {
    writeByte(address, uint8_t(readByte(address) & ~(1u << B)));
}

template <unsigned B>
void setBitAt(uint16_t address) {
    writeByte(address, uint8_t(readByte(address) | 1u << B));
}

// The operation of a sub-opcode whose operand field is (HL), SLL (30-37) excepted.
template <unsigned Sub>
constexpr MemoryBitOperation pickMemoryBitOperation() {
    constexpr unsigned x = Sub >> 6, y = (Sub >> 3) & 7;
    static_assert((Sub & 7) == memoryAtHl && !(x == 0 && y == 6), "a documented memory operand");
    if constexpr (x == 0) return &shiftAt<y>;
    else if constexpr (x == 1) return &testBitAt<y>;
    else if constexpr (x == 2) return &resetBitAt<y>;
    else return &setBitAt<y>;
}
