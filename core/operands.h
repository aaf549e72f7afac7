// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Compile-time operand selection for the handler templates: every register field of an opcode
// is a template argument, so nothing is decoded at run time.

#include <cstdint>

#include "core/alu.h"
#include "core/memory.h"
#include "core/registers.h"

// Register codes of the y and z fields: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 6 (HL), 7 A.
inline constexpr unsigned memoryAtHl = 6;

template <unsigned R>
inline uint8_t& reg8() {
    static_assert(R < 8 && R != memoryAtHl, "(HL) is not a register");
    if constexpr (R == 0) return regs.b;
    else if constexpr (R == 1) return regs.c;
    else if constexpr (R == 2) return regs.d;
    else if constexpr (R == 3) return regs.e;
    else if constexpr (R == 4) return regs.h;
    else if constexpr (R == 5) return regs.l;
    else return regs.a;
}

// Pair codes of the p field for loads, INC, DEC and ADD: 0 BC, 1 DE, 2 HL, 3 SP.
template <unsigned P>
inline uint16_t pairWithSp() {
    static_assert(P < 4);
    if constexpr (P == 0) return bc();
    else if constexpr (P == 1) return de();
    else if constexpr (P == 2) return hl();
    else return regs.sp;
}
template <unsigned P>
inline void setPairWithSp(uint16_t v) {
    static_assert(P < 4);
    if constexpr (P == 0) setBc(v);
    else if constexpr (P == 1) setDe(v);
    else if constexpr (P == 2) setHl(v);
    else regs.sp = v;
}

// Pair codes of the p field for PUSH and POP: 0 BC, 1 DE, 2 HL, 3 AF.
template <unsigned P>
inline uint16_t pairWithAf() {
    if constexpr (P == 3) return af();
    else return pairWithSp<P>();
}
template <unsigned P>
inline void setPairWithAf(uint16_t v) {
    if constexpr (P == 3) setAf(v);
    else setPairWithSp<P>(v);
}

// Condition codes of the cc field: NZ, Z, NC, C, PO, PE, P, M.
inline constexpr uint8_t conditionMasks[8] = {flagZ,  flagZ,  flagC, flagC,
                                              flagPV, flagPV, flagS, flagS};
template <unsigned Cc>
inline bool condition() {
    static_assert(Cc < 8);
    constexpr bool whenSet = Cc & 1;
    return bool(regs.f & conditionMasks[Cc]) == whenSet;
}
// The same for a cc known only at run time (the counting loops' cost of a conditional).
inline bool conditionHolds(unsigned cc) {
    return bool(regs.f & conditionMasks[cc & 7]) == bool(cc & 1);
}

// The eight 8-bit operations of the y field, all on A: ADD, ADC, SUB, SBC, AND, XOR, OR, CP.
template <unsigned Y>
inline void aluOperation(uint8_t v) {
    static_assert(Y < 8);
    if constexpr (Y == 0) add8(v);
    else if constexpr (Y == 1) adc8(v);
    else if constexpr (Y == 2) sub8(v);
    else if constexpr (Y == 3) sbc8(v);
    else if constexpr (Y == 4) and8(v);
    else if constexpr (Y == 5) xor8(v);
    else if constexpr (Y == 6) or8(v);
    else cp8(v);
}

// The rotates and shifts of the y field (CB 00 yyy zzz and the indexed bit group): RLC, RRC,
// RL, RR, SLA, SRA, (6: the undocumented SLL, illegal here), SRL.
template <unsigned Y>
uint8_t shiftOperation(uint8_t v) {
    static_assert(Y < 8 && Y != 6);
    if constexpr (Y == 0) return rlc8(v);
    else if constexpr (Y == 1) return rrc8(v);
    else if constexpr (Y == 2) return rl8(v);
    else if constexpr (Y == 3) return rr8(v);
    else if constexpr (Y == 4) return sla8(v);
    else if constexpr (Y == 5) return sra8(v);
    else return srl8(v);
}

// A displacement byte as a signed offset, added modulo 0x10000.
inline uint16_t displaced(uint16_t base, uint8_t displacement) {
    return uint16_t(base + int8_t(displacement));
}
