// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The flag register and the arithmetic-logic operations that compute it.
//
// F: S 0x80, Z 0x40, bit 5 0x20, H 0x10, bit 3 0x08, P/V 0x04, N 0x02, C 0x01.
// Bits 5 and 3 are never derived from a result or an operand: the operations that rebuild F
// set them to 0, those that change single flags leave them as they were.
// Departures from the Z80 manual: add16 and CCF leave H unchanged; DAA sets H to its low
// adjustment and, after a subtraction, sets C when the low adjustment borrows.
// Flags are computed eagerly: F is complete after every instruction.

#include <array>
#include <cstdint>

#include "core/registers.h"

inline constexpr uint8_t flagS = 0x80;
inline constexpr uint8_t flagZ = 0x40;
inline constexpr uint8_t flagH = 0x10;
inline constexpr uint8_t flagPV = 0x04;
inline constexpr uint8_t flagN = 0x02;
inline constexpr uint8_t flagC = 0x01;

// parityTable[i] is flagPV when i has an even number of 1 bits.
inline constexpr std::array<uint8_t, 256> parityTable = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned ones = 0;
        for (unsigned v = i; v; v >>= 1) ones += v & 1;
        table[i] = (ones % 2 == 0) ? flagPV : 0;
    }
    return table;
}();

// S and Z of a byte result, and S, Z and parity together: one lookup each on the hot path.
inline constexpr std::array<uint8_t, 256> signZeroTable = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) table[i] = uint8_t((i & flagS) | (i == 0 ? flagZ : 0));
    return table;
}();

inline constexpr std::array<uint8_t, 256> signZeroParityTable = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) table[i] = uint8_t(signZeroTable[i] | parityTable[i]);
    return table;
}();

inline unsigned carryFlag() { return regs.f & flagC; }

// ---- 8-bit addition and subtraction -----------------------------------------------------
// H is the carry into (borrow from) bit 4, P/V the signed overflow, C the carry out of bit 7.
// All three are read off the carry vector a ^ v ^ result (bits 0-8 of the 9-bit result): bit 4
// is the carry into bit 4, bit 7 the carry into bit 7, bit 8 the carry out of bit 7, and the
// overflow is the carry into bit 7 differing from the carry out of it. For a subtraction the
// same vector holds the borrows. One lookup of bits 4-8 gives H, P/V and C together.

inline constexpr std::array<uint8_t, 32> carryVectorFlags = [] {
    std::array<uint8_t, 32> table{};
    for (unsigned i = 0; i < 32; ++i) {
        unsigned carryInto4 = i & 1, carryInto7 = (i >> 3) & 1, carryOut = (i >> 4) & 1;
        table[i] = uint8_t((carryInto4 ? flagH : 0) | (carryInto7 != carryOut ? flagPV : 0) |
                           (carryOut ? flagC : 0));
    }
    return table;
}();

// The same table with N set, for the subtractions.
inline constexpr std::array<uint8_t, 32> borrowVectorFlags = [] {
    std::array<uint8_t, 32> table{};
    for (unsigned i = 0; i < 32; ++i) table[i] = uint8_t(carryVectorFlags[i] | flagN);
    return table;
}();

// The tables of the 8-bit additions and subtractions in one object, so that one base address
// serves both lookups.
struct ArithmeticFlagTables {
    std::array<uint8_t, 256> signZero;
    std::array<uint8_t, 32> carryVector;
    std::array<uint8_t, 32> borrowVector;
};
inline constexpr ArithmeticFlagTables arithmeticFlags{signZeroTable, carryVectorFlags,
                                                      borrowVectorFlags};

// Operands widened before the arithmetic, so that the compiler computes the result once and
// reuses it for the carry vector.
inline void addWithCarryIn(uint8_t v, unsigned carryIn) {
    unsigned a = regs.a, operand = v;
    unsigned sum = a + operand + carryIn;
    unsigned carries = a ^ operand ^ sum;
    regs.a = uint8_t(sum);
    regs.f =
        uint8_t(arithmeticFlags.signZero[sum & 0xFF] | arithmeticFlags.carryVector[carries >> 4]);
}

inline uint8_t subtractWithCarryIn(uint8_t v, unsigned carryIn) {
    unsigned a = regs.a, operand = v;
    unsigned difference = a - operand - carryIn;
    unsigned borrows = a ^ operand ^ difference;
    regs.f = uint8_t(arithmeticFlags.signZero[difference & 0xFF] |
                     arithmeticFlags.borrowVector[(borrows >> 4) & 0x1F]);
    return uint8_t(difference);
}

inline void add8(uint8_t v) { addWithCarryIn(v, 0); }
inline void adc8(uint8_t v) { addWithCarryIn(v, carryFlag()); }
inline void sub8(uint8_t v) { regs.a = subtractWithCarryIn(v, 0); }
inline void sbc8(uint8_t v) { regs.a = subtractWithCarryIn(v, carryFlag()); }
inline void cp8(uint8_t v) { subtractWithCarryIn(v, 0); }

// ---- logic: N and C cleared, H set only by AND, P/V the parity ---------------------------

inline void and8(uint8_t v) {
    regs.a &= v;
    regs.f = uint8_t(signZeroParityTable[regs.a] | flagH);
}
inline void xor8(uint8_t v) {
    regs.a ^= v;
    regs.f = signZeroParityTable[regs.a];
}
inline void or8(uint8_t v) {
    regs.a |= v;
    regs.f = signZeroParityTable[regs.a];
}

// ---- increment and decrement: C kept; the caller stores the result -----------------------

inline uint8_t inc8(uint8_t v) {
    uint8_t r = uint8_t(v + 1);
    regs.f = uint8_t((regs.f & flagC) | signZeroTable[r] | ((r & 0x0F) == 0 ? flagH : 0) |
                     (r == 0x80 ? flagPV : 0));
    return r;
}

inline uint8_t dec8(uint8_t v) {
    uint8_t r = uint8_t(v - 1);
    regs.f = uint8_t((regs.f & flagC) | signZeroTable[r] | ((r & 0x0F) == 0x0F ? flagH : 0) |
                     (r == 0x7F ? flagPV : 0) | flagN);
    return r;
}

// ---- 16-bit addition into HL, IX or IY: C from bit 15, N cleared, all else kept -----------

// The carry is read off the wrapped 16-bit sum, which the compiler turns into one add and setc.
inline uint16_t add16(uint16_t d, uint16_t s) {
    uint16_t t = uint16_t(d + s);
    regs.f = uint8_t((regs.f & ~(flagN | flagC)) | (t < d ? flagC : 0));
    return t;
}

// ---- accumulator and flag instructions -------------------------------------------------

// DAA: low and high adjustments decided on A before any adjustment; H := low adjustment.
// Returns F in the low byte and A in the high byte, as af().
constexpr uint16_t decimalAdjustResult(unsigned a, unsigned f) {
    bool low = (a & 0x0F) > 9 || (f & flagH);
    bool high = a > 0x99 || (f & flagC);
    unsigned adjust = (low ? 0x06u : 0u) | (high ? 0x60u : 0u);
    uint8_t r;
    bool carry;
    if (f & flagN) {
        r = uint8_t(a - adjust);
        carry = high || (low && a < 6);
    } else {
        r = uint8_t(a + adjust);
        carry = high;
    }
    unsigned flags = signZeroParityTable[r] | (low ? flagH : 0) | (f & flagN) | (carry ? flagC : 0);
    return uint16_t(r << 8 | flags);
}

// The result depends on A, N, H and C alone, so DAA looks it up: the table is indexed by A and,
// above it, F's N, H and C bits where they stand (F & 0x13), 10 KB of which 4 KB are used.
inline constexpr uint8_t decimalAdjustInputs = flagN | flagH | flagC;
inline constexpr std::array<uint16_t, (decimalAdjustInputs + 1) << 8> decimalAdjustTable = [] {
    std::array<uint16_t, (decimalAdjustInputs + 1) << 8> table{};
    for (unsigned f = 0; f <= decimalAdjustInputs; ++f)
        if ((f & decimalAdjustInputs) == f)
            for (unsigned a = 0; a < 256; ++a) table[f << 8 | a] = decimalAdjustResult(a, f);
    return table;
}();

inline void decimalAdjust() {
    setAf(decimalAdjustTable[unsigned(regs.f & decimalAdjustInputs) << 8 | regs.a]);
}

inline void complementA() {
    regs.a = uint8_t(~regs.a);
    regs.f |= flagH | flagN;
}

inline void setCarryFlag() { regs.f = uint8_t((regs.f & 0xED) | flagC); }
inline void complementCarryFlag() { regs.f = uint8_t((regs.f ^ flagC) & 0xFD); }

// RLCA, RRCA, RLA, RRA: C := the bit shifted out, H and N cleared, all else kept.
inline void setAccumulatorRotate(uint8_t result, unsigned carryOut) {
    regs.a = result;
    regs.f = uint8_t((regs.f & 0xEC) | carryOut);
}
inline void rotateLeftCircularA() {
    setAccumulatorRotate(uint8_t(regs.a << 1 | regs.a >> 7), regs.a >> 7);
}
inline void rotateRightCircularA() {
    setAccumulatorRotate(uint8_t(regs.a >> 1 | regs.a << 7), regs.a & 1u);
}
inline void rotateLeftA() { setAccumulatorRotate(uint8_t(regs.a << 1 | carryFlag()), regs.a >> 7); }
inline void rotateRightA() {
    setAccumulatorRotate(uint8_t(regs.a >> 1 | carryFlag() << 7), regs.a & 1u);
}

// ---- rotates and shifts of a byte (CB and the indexed bit group) -------------------------
// F is rebuilt from the result: S, Z, parity and C; H, N and bits 5 and 3 are 0.

inline uint8_t shiftFlags(uint8_t result, unsigned carryOut) {
    regs.f = uint8_t(signZeroParityTable[result] | carryOut);
    return result;
}

inline uint8_t rlc8(uint8_t v) { return shiftFlags(uint8_t(v << 1 | v >> 7), v >> 7); }
inline uint8_t rrc8(uint8_t v) { return shiftFlags(uint8_t(v >> 1 | v << 7), v & 1u); }
inline uint8_t rl8(uint8_t v) { return shiftFlags(uint8_t(v << 1 | carryFlag()), v >> 7); }
inline uint8_t rr8(uint8_t v) { return shiftFlags(uint8_t(v >> 1 | carryFlag() << 7), v & 1u); }
inline uint8_t sla8(uint8_t v) { return shiftFlags(uint8_t(v << 1), v >> 7); }
inline uint8_t sra8(uint8_t v) { return shiftFlags(uint8_t(v >> 1 | (v & 0x80)), v & 1u); }
inline uint8_t srl8(uint8_t v) { return shiftFlags(uint8_t(v >> 1), v & 1u); }

// BIT b: Z := bit b is 0, H := 1, N := 0; S, bits 5 and 3, P/V and C are kept.
inline void bit8(unsigned b, uint8_t v) {
    regs.f = uint8_t((regs.f & 0xAD) | flagH | ((v >> b) & 1u ? 0 : flagZ));
}
