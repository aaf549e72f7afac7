// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Bit, rotate and shift instructions: the CB table.
//
// Second byte: x = bits 7-6, y = bits 5-3, z = bits 2-0. z is the operand: 0 B, 1 C, 2 D, 3 E,
// 4 H, 5 L, 6 (HL), 7 A. When a handler runs, PC already points past both bytes.
// (HL) is read through the memory map and written into RAM at HL & 0x7FFF: an operation on an
// address below 0x8000 reads the ROM byte and stores the result into RAM, the ROM unchanged.
#include "core/alu.h"
#include "core/dispatch.h"
#include "core/memory.h"
#include "core/memory_bit_operations.h"
#include "core/operands.h"

namespace {

// ---- rotates and shifts ---------------------------------------------------------------------
// 00 yyy zzz, y: RLC, RRC, RL, RR, SLA, SRA, (6: the undocumented SLL, illegal here), SRL.
// F rebuilt by shiftFlags: S, Z, parity, C = the bit shifted out; H, N and bits 5 and 3 are 0
// (the Z80 copies bits 5 and 3 from the result).

template <unsigned Y, unsigned Z>
void shiftRegister() {
    reg8<Z>() = shiftOperation<Y>(reg8<Z>());
}

// ---- BIT b ----------------------------------------------------------------------------------
// 01 bbb zzz. Z := bit b is 0, H := 1, N := 0; S, bits 5 and 3, P/V and C kept (the Z80 sets
// S and P/V from the tested bit and bits 5 and 3 from the operand or an internal register).

template <unsigned B, unsigned Z>
void testBitRegister() {
    bit8(B, reg8<Z>());
}

// ---- RES b and SET b ------------------------------------------------------------------------
// RES: 10 bbb zzz; SET: 11 bbb zzz. Only bit b of the operand changes; flags unchanged.

template <unsigned B, unsigned Z>
void resetBitRegister() {
    reg8<Z>() &= uint8_t(~(1u << B));
}

template <unsigned B, unsigned Z>
void setBitRegister() {
    reg8<Z>() |= uint8_t(1u << B);
}

// ---- the (HL) forms: z = 6 --------------------------------------------------------------------
// The operations of core/memory_bit_operations.h, which the indexed bit group shares, at HL.

template <MemoryBitOperation Operation>
void operateAtHl() {
    Operation(hl());
}

// ---- the table, by the x/y/z chart ----------------------------------------------------------

struct CbPicker {
    template <unsigned Op>
    static constexpr Handler pick() {
        constexpr unsigned x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7;
        if constexpr (x == 0 && y == 6) return &illegalOpcode;  // CB 30-37
        else if constexpr (z == memoryAtHl) return &operateAtHl<pickMemoryBitOperation<Op>()>;
        else if constexpr (x == 0) return &shiftRegister<y, z>;
        else if constexpr (x == 1) return &testBitRegister<y, z>;
        else if constexpr (x == 2) return &resetBitRegister<y, z>;
        else return &setBitRegister<y, z>;
    }
};

}  // namespace

constinit const HandlerTable cbTable = buildTable<CbPicker, TableEntry::PastOpcode>();
