// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The flag operations: an independent model of 8-bit addition and subtraction checked over all
// operands, and tables of the edge cases of the other operations.
#include "tests/core/cpu_fixture.h"

#include "core/alu.h"

namespace {

using AluTest = CpuTest;

// An entry is the flag's own bit, not 0 or 1. FE has seven one bits, so its entry is 0; FF has
// eight and gives flagPV.
TEST(ParityTable, MarksEvenNumbersOfOneBits) {
    EXPECT_EQ(parityTable[0x00], flagPV);
    EXPECT_EQ(parityTable[0x01], 0);
    EXPECT_EQ(parityTable[0x03], flagPV);
    EXPECT_EQ(parityTable[0x80], 0);
    EXPECT_EQ(parityTable[0xFF], flagPV);
    EXPECT_EQ(parityTable[0xFE], 0);
}

// The model computes every flag from signed and unsigned integer arithmetic and nibbles, not
// from the XOR tricks of the implementation.
uint8_t modelAddSubtractFlags(int a, int v, int carry, bool subtract, int& result) {
    // Kept unmasked, so that a carry shows as a value above 255 and a borrow as one below 0. For
    // 00-FF with carry 1 it is -256: the result byte is 0 and C is set.
    int wide = subtract ? a - v - carry : a + v + carry;
    // The same sum on the low digits alone; leaving 0 to 15 means a half carry or half borrow.
    int low = subtract ? (a & 15) - (v & 15) - carry : (a & 15) + (v & 15) + carry;
    // The same bytes read as signed, 80 as -128, to find overflow. For 7F+01 the signed sum is
    // 128, above 127, so PV is set; with S from the result 80 and H from the low sum 16, F is 94.
    int sa = int8_t(a), sv = int8_t(v);
    int signedWide = subtract ? sa - sv - carry : sa + sv + carry;
    result = wide & 0xFF;
    // Bits 5 and 3 are never set here, so a match requires the operation to clear them.
    uint8_t f = 0;
    if (result & 0x80) f |= flagS;
    if (result == 0) f |= flagZ;
    if (low < 0 || low > 15) f |= flagH;
    if (signedWide < -128 || signedWide > 127) f |= flagPV;
    if (subtract) f |= flagN;
    if (wide < 0 || wide > 255) f |= flagC;
    return f;
}

// Runs each operation over 131072 inputs: both carries, each A and each operand. The carry is
// varied even for operations that do not use it, while the model gets 0 for them, so an operation
// that wrongly adds it fails.
TEST_F(AluTest, AdditionAndSubtractionMatchAnIndependentModelForAllOperands) {
    struct Operation {
        const char* name;
        void (*apply)(uint8_t);
        bool subtract, usesCarry, storesResult;
    } operations[] = {
        {"add8", add8, false, false, true}, {"adc8", adc8, false, true, true},
        {"sub8", sub8, true, false, true},  {"sbc8", sbc8, true, true, true},
        {"cp8", cp8, true, false, false},
    };
    for (const Operation& op : operations) {
        // Counted per operation: after five mismatches the inner loop no longer runs for this
        // operation, and the next one starts again from zero.
        int failures = 0;
        for (int carry = 0; carry < 2; ++carry)
            for (int a = 0; a < 256; ++a)
                for (int v = 0; v < 256 && failures < 5; ++v) {
                    // Loaded again for every pair, because the operation before has overwritten A
                    // and F.
                    regs.a = uint8_t(a);
                    regs.f = uint8_t(0xFE | carry);  // bits 5 and 3 set: they must be cleared
                    op.apply(uint8_t(v));
                    int result;
                    uint8_t f =
                        modelAddSubtractFlags(a, v, op.usesCarry ? carry : 0, op.subtract, result);
                    // A comparison sets flags as a subtraction does but must leave A as it was.
                    int wantA = op.storesResult ? result : a;
                    if (regs.a != wantA || regs.f != f) {
                        ++failures;
                        ADD_FAILURE()
                            << op.name << std::hex << " a=" << a << " v=" << v << " c=" << carry
                            << ": A=" << int(regs.a) << " F=" << int(regs.f) << ", want A=" << wantA
                            << " F=" << int(f);
                    }
                }
    }
}

// A, F before; the operation; A, F (or the returned value) after.
struct ByteCase {
    const char* what;
    // The tables of functions that return their result put 0 in a and do not load it; there
    // wantResult is the returned value.
    uint8_t a, f;
    uint8_t operand;
    uint8_t wantResult, wantF;
};

// The expected flags can be worked out by hand. cp8 05,07 gives -2, or FE: S, H, N and C make 93,
// and A stays 05. and8 0F,F0 gives 0 with Z, H and PV, 54, while xor8 to 0 leaves H clear, 44.
TEST_F(AluTest, EightBitOperationEdgeCases) {
    struct Case {
        ByteCase c;
        void (*apply)(uint8_t);
    } cases[] = {
        {{"add8 7F+01", 0x7F, 0x00, 0x01, 0x80, 0x94}, add8},
        {{"adc8 FF+00+C", 0xFF, 0x01, 0x00, 0x00, 0x51}, adc8},
        {{"sub8 80-01", 0x80, 0x00, 0x01, 0x7F, 0x16}, sub8},
        {{"sbc8 00-FF-C", 0x00, 0x01, 0xFF, 0x00, 0x53}, sbc8},
        {{"cp8 05,07", 0x05, 0x00, 0x07, 0x05, 0x93}, cp8},
        {{"cp8 A,A", 0x9C, 0xFF, 0x9C, 0x9C, 0x42}, cp8},
        {{"and8 0F,F0", 0x0F, 0xFF, 0xF0, 0x00, 0x54}, and8},
        {{"xor8 A,A", 0x37, 0xFF, 0x37, 0x00, 0x44}, xor8},
        {{"or8 to 80", 0x00, 0xFF, 0x80, 0x80, 0x80}, or8},
    };
    for (const Case& k : cases) {
        regs.a = k.c.a;
        regs.f = k.c.f;
        k.apply(k.c.operand);
        EXPECT_EQ(regs.a, k.c.wantResult) << k.c.what;
        EXPECT_EQ(regs.f, k.c.wantF) << k.c.what;
    }
}

// C must come out as it went in, even when the byte wraps: inc8 of FF gives 00 with Z and H, 50,
// and no carry. PV marks signed overflow, as in 7F to 80 and 80 to 7F.
TEST_F(AluTest, IncrementAndDecrementKeepCarry) {
    struct Case {
        ByteCase c;
        uint8_t (*apply)(uint8_t);
    } cases[] = {
        {{"inc8 7F, C set", 0, 0x01, 0x7F, 0x80, 0x95}, inc8},
        {{"inc8 FF, C clear", 0, 0x00, 0xFF, 0x00, 0x50}, inc8},
        {{"inc8 0F, F=FF", 0, 0xFF, 0x0F, 0x10, 0x11}, inc8},
        {{"dec8 80, C clear", 0, 0x00, 0x80, 0x7F, 0x16}, dec8},
        {{"dec8 01, C set", 0, 0x01, 0x01, 0x00, 0x43}, dec8},
        {{"dec8 00, C clear", 0, 0x00, 0x00, 0xFF, 0x92}, dec8},
        {{"dec8 10, F=FF", 0, 0xFF, 0x10, 0x0F, 0x13}, dec8},
    };
    for (const Case& k : cases) {
        // A marker value: these functions return their result, and the last check shows that A is
        // not touched.
        regs.a = 0x5A;
        regs.f = k.c.f;
        EXPECT_EQ(k.apply(k.c.operand), k.c.wantResult) << k.c.what;
        EXPECT_EQ(regs.f, k.c.wantF) << k.c.what;
        EXPECT_EQ(regs.a, 0x5A) << k.c.what;
    }
}

// Of F, only N and C may change. With F=FF, 1234+1111 does not carry and leaves FC; FFFF+0001
// carries and leaves FD.
TEST_F(AluTest, Add16SetsOnlyCarryAndClearsN) {
    struct Case {
        uint16_t d, s;
        uint8_t f;
        uint16_t want;
        uint8_t wantF;
    } cases[] = {
        {0xFFFF, 0x0001, 0x00, 0x0000, 0x01},  // Z not set by a zero sum
        {0xFFFF, 0x0001, 0xFF, 0x0000, 0xFD},  // H and the rest kept, N cleared
        {0x0FFF, 0x0001, 0x00, 0x1000, 0x00},  // no H from bit 11
        {0x8000, 0x8000, 0x02, 0x0000, 0x01}, {0x1234, 0x1111, 0xFF, 0x2345, 0xFC},
    };
    for (const Case& c : cases) {
        regs.f = c.f;
        EXPECT_EQ(add16(c.d, c.s), c.want);
        EXPECT_EQ(regs.f, c.wantF) << std::hex << c.d << "+" << c.s;
    }
}

// The decimal adjustment takes its direction from N: 9A after an addition gains 66 and wraps to 00
// with carry, while 99 with N, H and C loses 66 and gives 33. The rotates of A keep S, Z and PV:
// RLA of 80 without carry leaves A=00 and F=01, with no Z, where rr8 of 01 to 00 gives 45.
TEST_F(AluTest, AccumulatorAndFlagInstructions) {
    struct Case {
        const char* what;
        void (*apply)();
        uint8_t a, f, wantA, wantF;
    } cases[] = {
        {"DAA 9A", decimalAdjust, 0x9A, 0x00, 0x00, 0x55},
        {"DAA 15 H", decimalAdjust, 0x15, 0x10, 0x1B, 0x14},
        {"DAA 03 N H", decimalAdjust, 0x03, 0x12, 0xFD, 0x93},
        {"DAA 3C N", decimalAdjust, 0x3C, 0x02, 0x36, 0x16},
        {"DAA 99 N H C", decimalAdjust, 0x99, 0xFF, 0x33, 0x17},
        {"DAA 45 add", decimalAdjust, 0x45, 0x00, 0x45, 0x00},
        {"CCF H kept", complementCarryFlag, 0x00, 0x10, 0x00, 0x11},
        {"CCF F=FF", complementCarryFlag, 0x00, 0xFF, 0x00, 0xFC},
        {"SCF F=FF", setCarryFlag, 0x00, 0xFF, 0x00, 0xED},
        {"SCF F=00", setCarryFlag, 0x00, 0x00, 0x00, 0x01},
        {"CPL 5A", complementA, 0x5A, 0x00, 0xA5, 0x12},
        {"CPL F=FF", complementA, 0x00, 0xFF, 0xFF, 0xFF},
        {"RLCA 80", rotateLeftCircularA, 0x80, 0x00, 0x01, 0x01},
        {"RLA 80 no C", rotateLeftA, 0x80, 0x00, 0x00, 0x01},
        {"RLA 01 C", rotateLeftA, 0x01, 0x01, 0x03, 0x00},
        {"RRCA 01 F=FF", rotateRightCircularA, 0x01, 0xFF, 0x80, 0xED},
        {"RRA 01 C", rotateRightA, 0x01, 0x01, 0x80, 0x01},
        {"RRA 02 no C F=FE", rotateRightA, 0x02, 0xFE, 0x01, 0xEC},
    };
    for (const Case& c : cases) {
        regs.a = c.a;
        regs.f = c.f;
        c.apply();
        EXPECT_EQ(regs.a, c.wantA) << c.what;
        EXPECT_EQ(regs.f, c.wantF) << c.what;
    }
}

// The decimal adjustment gives the Z80's value of A for every valid BCD sum and difference.
TEST_F(AluTest, DecimalAdjustCorrectsEveryBcdSumAndDifference) {
    // Packs two decimal digits into a byte, 47 as 0x47; n must be 0 to 99.
    auto bcd = [](int n) { return uint8_t(n / 10 * 16 + n % 10); };
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) {
            regs.a = bcd(x);
            // Nothing may come between this and decimalAdjust, which depends on the flags left
            // here. 38+45 gives 7D, and the adjustment adds 6 to make 83.
            add8(bcd(y));
            decimalAdjust();
            ASSERT_EQ(regs.a, bcd((x + y) % 100)) << x << "+" << y;
            ASSERT_EQ(bool(regs.f & flagC), x + y >= 100) << x << "+" << y;
            // A now holds the sum, so x is loaded again. For 12-34, sub8 leaves DE with H and C
            // set; taking off 66 gives 78, and C stays set as the borrow.
            regs.a = bcd(x);
            sub8(bcd(y));
            decimalAdjust();
            // Adding 100 keeps the left side of % positive when x is less than y.
            ASSERT_EQ(regs.a, bcd((x - y + 100) % 100)) << x << "-" << y;
            ASSERT_EQ(bool(regs.f & flagC), x < y) << x << "-" << y;
        }
}

// These byte forms rebuild the whole of F, unlike the rotates of A: srl8 of 01 with F=FF leaves
// only Z, PV and C, 45. PV is parity: sra8 of 80 gives C0, two one bits, so F is 84; sla8 of FF
// gives FE, seven one bits, so F is 81.
TEST_F(AluTest, ShiftsAndRotatesOfAByte) {
    struct Case {
        ByteCase c;
        uint8_t (*apply)(uint8_t);
    } cases[] = {
        {{"rlc8 80", 0, 0x00, 0x80, 0x01, 0x01}, rlc8},
        {{"rl8 80 C", 0, 0x01, 0x80, 0x01, 0x01}, rl8},
        {{"rr8 01 no C", 0, 0x00, 0x01, 0x00, 0x45}, rr8},
        {{"rr8 00 C", 0, 0x01, 0x00, 0x80, 0x80}, rr8},
        {{"srl8 01 F=FF", 0, 0xFF, 0x01, 0x00, 0x45}, srl8},
        {{"sra8 80", 0, 0x00, 0x80, 0xC0, 0x84}, sra8},
        {{"sla8 FF", 0, 0x00, 0xFF, 0xFE, 0x81}, sla8},
        {{"rrc8 01 F=FF", 0, 0xFF, 0x01, 0x80, 0x81}, rrc8},
    };
    for (const Case& k : cases) {
        regs.f = k.c.f;
        EXPECT_EQ(k.apply(k.c.operand), k.c.wantResult) << k.c.what;
        EXPECT_EQ(regs.f, k.c.wantF) << k.c.what;
    }
}

// Z is set when the tested bit is 0, H is set and N cleared; the rest of F passes through. Bit 0
// of 01 with F=FF clears Z and N and gives BD.
TEST_F(AluTest, BitTestKeepsSignParityAndCarry) {
    struct Case {
        unsigned bit;
        uint8_t v, f, wantF;
    } cases[] = {
        {7, 0x80, 0x00, 0x10},  // S stays clear
        {7, 0x00, 0xFF, 0xFD},  // Z and H set, N cleared, the rest kept
        {0, 0x01, 0xFF, 0xBD},
        {3, 0xF7, 0x00, 0x50},
    };
    for (const Case& c : cases) {
        regs.f = c.f;
        bit8(c.bit, c.v);
        // The cast prints the operand as a number; a uint8_t would be written as a character.
        EXPECT_EQ(regs.f, c.wantF) << "bit " << c.bit << " of " << int(c.v);
    }
}

}  // namespace
