// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The unprefixed instructions: each family run through the main table, its operand fields
// decoded here independently of the table's picker.
#include <array>

#include "tests/core/cpu_fixture.h"

#include "core/alu.h"
#include "core/dispatch.h"
#include "core/operands.h"

namespace {

// Runs unprefixed opcodes one or two at a time on the global registers, RAM and ROM image, then
// compares what they leave behind with an expected state. The 8-bit arithmetic and INC/DEC
// families get that state from expectSameAsDirect, which applies a core function directly to the
// same starting registers; the other tests state the result by hand. State survives from one run
// to the next, so a case either calls SetUp or reloads what it depends on. Expected memory effects
// follow the map: an address below 0x8000 reads ROM, while a write there lands in the RAM byte
// with the same low 15 bits.
class MainInstructionsTest : public CpuTest {
protected:
    // Runs one opcode (with its operand byte, if any) and the reference on an identical state,
    // and compares the whole register block.
    template <typename Reference>
    static void expectSameAsDirect(std::initializer_list<uint8_t> code, Reference reference,
                                   const char* what, unsigned op) {
        // The reference and the opcode both work on the global registers, so the starting state is
        // saved and put back between them. Memory is neither restored nor compared, which limits
        // this helper to instructions whose whole effect is in the registers.
        RegisterBlock start = regs;
        reference();
        RegisterBlock want = regs;
        regs = start;
        run(0x8000, code);
        // The reference does not execute code, so its PC means nothing here. The expected one is
        // the address just after the code, which rules this helper out for jumps.
        want.pc = uint16_t(0x8000 + code.size());
        EXPECT_EQ(regs, want) << what << " " << std::hex << op;
    }
};

// Register codes 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A as the test decodes them.
uint8_t& registerByCode(unsigned code, RegisterBlock& block = regs) {
    // Code 6 stands for the memory operand (HL) and has no register, hence the null entry. Callers
    // must skip or handle 6 first, because the return below dereferences the entry unchecked.
    // Passing a copy as the block lets a test edit its expected state without touching the live
    // registers.
    uint8_t* registers[8] = {&block.b, &block.c, &block.d, &block.e,
                             &block.h, &block.l, nullptr,  &block.a};
    return *registers[code];
}

// A state in which every register holds a different value.
void distinctRegisters() {
    // With no two values alike, a load from the wrong source or into the wrong destination shows
    // up in a comparison. PC and the alternate set are left as they were.
    regs.a = 0xA1;
    regs.f = 0xC5;
    regs.b = 0xB2;
    regs.c = 0xC3;
    regs.d = 0xD4;
    regs.e = 0xE5;
    regs.h = 0x96;  // HL = 0x9617, in RAM
    regs.l = 0x17;
    regs.sp = 0xF000;
    regs.ix = 0x1111;
    regs.iy = 0x2222;
}

TEST(MainTable, EveryEntryHasAnInstruction) {
    for (unsigned op = 0; op < 256; ++op) {
        // Both checks are needed: a null entry would be a hole in the table, and an entry pointing
        // at illegalOpcode would be filled but unimplemented.
        EXPECT_NE(mainTable[op], nullptr) << std::hex << op;
        EXPECT_NE(mainTable[op], &illegalOpcode) << std::hex << op;
    }
    EXPECT_EQ(dispatchTables[0], &mainTable);
    // These are the loads of a register into itself, 0x40 + 9r for every code r except 6. For r =
    // 6 the formula gives 0x76, which is HALT and is checked on its own below.
    for (unsigned op : {0x00, 0x40, 0x49, 0x52, 0x5B, 0x64, 0x6D, 0x7F})
        EXPECT_EQ(mainTable[op], &stepOverOpcode<&noOperation>) << std::hex << op;
    EXPECT_EQ(mainTable[0x76], &halt);
    EXPECT_EQ(mainTable[0xF3], &disableInterrupts);
    EXPECT_EQ(mainTable[0xFB], &enableInterrupts);
}

TEST_F(MainInstructionsTest, LoadRegisterRegisterCopiesOnlyTheDestination) {
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned z = 0; z < 8; ++z) {
            // Code 6 on one side is a memory form, covered by LoadsThroughHl, and on both sides it
            // is HALT, so neither belongs in a register-to-register check.
            if (y == 6 || z == 6) continue;
            uint8_t op = uint8_t(0x40 | y << 3 | z);
            distinctRegisters();
            RegisterBlock want = regs;
            registerByCode(y, want) = registerByCode(z);
            run(0x9000, {op});
            want.pc = 0x9001;
            EXPECT_EQ(regs, want) << "opcode " << std::hex << int(op);
        }
}

TEST_F(MainInstructionsTest, LoadsThroughHl) {
    for (unsigned r = 0; r < 8; ++r) {
        if (r == 6) continue;
        // LD r,(HL) with HL = 0x9000: the address is HL before the load.
        SetUp();
        distinctRegisters();
        setHl(0x9000);
        ram[0x1000] = 0x12;
        RegisterBlock want = regs;
        registerByCode(r, want) = 0x12;
        run(0x8000, {uint8_t(0x46 | r << 3)});
        want.pc = 0x8001;
        EXPECT_EQ(regs, want) << "LD r,(HL), r = " << r;

        // LD (HL),r with HL = 0xC005 stores the register (H itself for LD (HL),H).
        SetUp();
        distinctRegisters();
        setHl(0xC005);
        // Address 0xC005 is byte 0x4005 of RAM. The value is read after HL is set, so for H and L
        // the expected bytes are the address halves 0xC0 and 0x05.
        uint8_t value = registerByCode(r);
        run(0x8000, {uint8_t(0x70 | r)});
        EXPECT_EQ(ram[0x4005], value) << "LD (HL),r, r = " << r;
    }
}

TEST_F(MainInstructionsTest, LoadImmediateIntoEveryOperand) {
    for (unsigned r = 0; r < 8; ++r) {
        SetUp();
        distinctRegisters();
        RegisterBlock want = regs;
        run(0x8000, {uint8_t(0x06 | r << 3), 0x5C});
        want.pc = 0x8002;
        // For r = 6 the byte goes to HL = 0x9617, which is ram[0x1617], and the registers must
        // stay as they were apart from PC.
        if (r == 6) EXPECT_EQ(ram[0x1617], 0x5C);
        else registerByCode(r, want) = 0x5C;
        EXPECT_EQ(regs, want) << "LD r,n, r = " << r;
    }
}

TEST_F(MainInstructionsTest, MemoryWriteRuleForLoadsAndReadModifyWrite) {
    romImage[0x1234] = 0x77;
    regs.a = 0x3D;
    setHl(0x1234);
    run(0x8000, {0x77});  // LD (HL),A
    // The store to 0x1234 is visible through 0x9234, the RAM address with the same low 15 bits,
    // while a read of 0x1234 still gives the ROM byte.
    EXPECT_EQ(readByte(0x9234), 0x3D);
    EXPECT_EQ(readByte(0x1234), 0x77);

    SetUp();
    romImage[0x100] = 0x41;
    setHl(0x0100);
    run(0x8000, {0x34});  // INC (HL)
    EXPECT_EQ(ram[0x0100], 0x42);
    EXPECT_EQ(romImage[0x100], 0x41);
    EXPECT_EQ(regs.f, 0x00);

    SetUp();
    ram[0x2000] = 0x00;
    regs.f = 0x01;
    setHl(0xA000);
    run(0x8000, {0x35});  // DEC (HL)
    EXPECT_EQ(ram[0x2000], 0xFF);
    // 0x00 - 1 = 0xFF sets S (0x80), H (0x10) and N (0x02), and the incoming C (0x01) is kept,
    // which adds up to 0x93.
    EXPECT_EQ(regs.f, 0x93);
}

TEST_F(MainInstructionsTest, AccumulatorThroughPairsAndAbsoluteAddresses) {
    romPage = 6;
    // Page 6 starts at 6 * 0x4000 = 0x18000 in the image, and that byte appears at 0x4000 while
    // the page is selected.
    romImage[0x18000] = 0x66;
    run(0x8000, {0x3A, 0x00, 0x40});  // LD A,(0x4000)
    EXPECT_EQ(regs.a, 0x66);
    EXPECT_EQ(regs.pc, 0x8003);

    run(0x8000, {0x32, 0x10, 0x30});  // LD (0x3010),A
    EXPECT_EQ(ram[0x3010], 0x66);

    setBc(0x9100);
    setDe(0x9200);
    ram[0x1100] = 0x11;
    ram[0x1200] = 0x22;
    run(0x8000, {0x0A});  // LD A,(BC)
    EXPECT_EQ(regs.a, 0x11);
    run(0x8000, {0x1A});  // LD A,(DE)
    EXPECT_EQ(regs.a, 0x22);
    run(0x8000, {0x02});  // LD (BC),A
    EXPECT_EQ(ram[0x1100], 0x22);
    regs.a = 0x33;
    run(0x8000, {0x12});  // LD (DE),A
    EXPECT_EQ(ram[0x1200], 0x33);
}

TEST_F(MainInstructionsTest, SixteenBitLoads) {
    for (unsigned p = 0; p < 4; ++p) {
        SetUp();
        run(0x8000, {uint8_t(0x01 | p << 4), 0x34, 0x12});  // LD rr,nn
        uint16_t pairs[4] = {bc(), de(), hl(), regs.sp};
        // SetUp leaves the pairs at zero, so any pair other than the one loaded must still read 0.
        for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(pairs[k], k == p ? 0x1234 : 0) << p;
        EXPECT_EQ(regs.pc, 0x8003);
    }

    SetUp();
    // The word straddles the top of the address space: its low byte is at 0xFFFF, the last RAM
    // byte, and its high byte wraps to 0x0000. The load therefore takes the high byte from ROM,
    // while the store further down puts it in ram[0].
    ram[0x7FFF] = 0x34;
    romImage[0] = 0x12;
    run(0x8000, {0x2A, 0xFF, 0xFF});  // LD HL,(0xFFFF)
    EXPECT_EQ(hl(), 0x1234);
    setHl(0xBEEF);
    run(0x8000, {0x22, 0xFF, 0xFF});  // LD (0xFFFF),HL
    EXPECT_EQ(ram[0x7FFF], 0xEF);
    EXPECT_EQ(ram[0], 0xBE);
    run(0x8010, {0xF9});  // LD SP,HL
    EXPECT_EQ(regs.sp, 0xBEEF);
}

TEST_F(MainInstructionsTest, PushAndPopEveryPair) {
    for (unsigned p = 0; p < 4; ++p) {
        SetUp();
        distinctRegisters();
        // Pair code 3 means AF for PUSH and POP, but SP in the 16-bit loads and arithmetic.
        uint16_t pairs[4] = {bc(), de(), hl(), af()};
        run(0x8000, {uint8_t(0xC5 | p << 4)});  // PUSH qq
        EXPECT_EQ(regs.sp, 0xEFFE);
        EXPECT_EQ(readWord(0xEFFE), pairs[p]) << p;
        writeWord(0xEFFE, 0x28D7);              // bits 5 and 3 set in the low byte
        run(0x8000, {uint8_t(0xC1 | p << 4)});  // POP qq
        // The array pairs still holds the values from before the PUSH, so the three pairs not
        // popped must have come through both instructions unchanged.
        uint16_t after[4] = {bc(), de(), hl(), af()};
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(after[k], k == p ? 0x28D7 : pairs[k]) << "POP p = " << p << ", pair " << k;
        EXPECT_EQ(regs.sp, 0xF000);
    }

    SetUp();
    // SP is lowered before the bytes are written, so from 0x0000 it wraps to 0xFFFE and the word
    // fills the last two bytes of RAM.
    regs.sp = 0x0000;
    setBc(0x1234);
    run(0x8000, {0xC5});  // PUSH BC
    EXPECT_EQ(regs.sp, 0xFFFE);
    EXPECT_EQ(ram[0x7FFE], 0x34);
    EXPECT_EQ(ram[0x7FFF], 0x12);

    regs.sp = 0x3000;  // POP from a stack in ROM
    romImage[0x3000] = 0xCD;
    romImage[0x3001] = 0xAB;
    run(0x8000, {0xD1});  // POP DE
    EXPECT_EQ(de(), 0xABCD);
    EXPECT_EQ(regs.sp, 0x3002);
}

TEST_F(MainInstructionsTest, Exchanges) {
    distinctRegisters();
    regs.aAlt = 0x01;
    regs.fAlt = 0x28;
    RegisterBlock before = regs;
    run(0x8000, {0x08});  // EX AF,AF'
    EXPECT_EQ(af(), 0x0128);
    EXPECT_EQ(regs.aAlt, 0xA1);
    EXPECT_EQ(regs.fAlt, 0xC5);
    run(0x8000, {0x08});
    // Two exchanges must cancel out. PC is the one field that legitimately differs from the
    // snapshot, so it is copied across before the whole blocks are compared.
    before.pc = regs.pc;
    EXPECT_EQ(regs, before);

    regs.bAlt = 1, regs.cAlt = 2, regs.dAlt = 3, regs.eAlt = 4, regs.hAlt = 5, regs.lAlt = 6;
    run(0x8000, {0xD9});  // EXX
    EXPECT_EQ(bc(), 0x0102);
    EXPECT_EQ(de(), 0x0304);
    EXPECT_EQ(hl(), 0x0506);
    EXPECT_EQ(af(), 0xA1C5);
    EXPECT_EQ(regs.bAlt, 0xB2);
    EXPECT_EQ(regs.cAlt, 0xC3);
    EXPECT_EQ(regs.dAlt, 0xD4);
    EXPECT_EQ(regs.eAlt, 0xE5);
    EXPECT_EQ(regs.hAlt, 0x96);
    EXPECT_EQ(regs.lAlt, 0x17);

    run(0x8000, {0xEB});  // EX DE,HL
    EXPECT_EQ(de(), 0x0506);
    EXPECT_EQ(hl(), 0x0304);

    regs.sp = 0x2000;  // EX (SP),HL with the stack in ROM
    romImage[0x2000] = 0x78;
    romImage[0x2001] = 0x56;
    run(0x8000, {0xE3});
    EXPECT_EQ(hl(), 0x5678);
    // The old word came from ROM, but HL = 0x0304 is written to the RAM under the same address,
    // low byte first.
    EXPECT_EQ(ram[0x2000], 0x04);
    EXPECT_EQ(ram[0x2001], 0x03);
    EXPECT_EQ(regs.sp, 0x2000);
    EXPECT_EQ(regs.f, 0xC5);
}

TEST_F(MainInstructionsTest, ArithmeticAndLogicOnEveryOperandSource) {
    using Operation = void (*)(uint8_t);
    // The order is that of bits 3 to 5 of the opcode, so y selects both the instruction and its
    // reference function.
    constexpr std::array<Operation, 8> operations = {add8, adc8, sub8, sbc8, and8, xor8, or8, cp8};
    for (unsigned carry = 0; carry < 2; ++carry)
        for (unsigned y = 0; y < 8; ++y) {
            for (unsigned z = 0; z < 8; ++z) {
                distinctRegisters();
                // Both carry values are run because ADC and SBC take C as an input. Bits 5 and 3
                // start set, so the opcode and the direct call must also agree on what becomes of
                // them.
                regs.f = uint8_t(0x28 | carry);
                ram[0x1617] = 0x8E;  // (HL)
                // The operand is copied before anything runs, because for z = 7 it is A itself,
                // which the operation may overwrite.
                uint8_t value = z == 6 ? uint8_t(0x8E) : registerByCode(z);
                expectSameAsDirect(
                    {uint8_t(0x80 | y << 3 | z)}, [&] { operations[y](value); }, "ALU A,r",
                    0x80 | y << 3 | z);
            }
            distinctRegisters();
            regs.f = uint8_t(0x28 | carry);
            expectSameAsDirect(
                {uint8_t(0xC6 | y << 3), 0x7F}, [&] { operations[y](0x7F); }, "ALU A,n",
                0xC6 | y << 3);
        }
}

TEST_F(MainInstructionsTest, ArithmeticFormsAgreeForTheSameOperand) {
    auto outcome = [](std::initializer_list<uint8_t> code) {
        regs.a = 0x7F;
        regs.f = 0x00;
        regs.b = 0x01;
        setHl(0x9000);
        ram[0x1000] = 0x01;
        CpuTest::run(0x8000, code);
        return af();
    };
    uint16_t viaRegister = outcome({0x80});
    // 0x7F + 0x01 = 0x80 sets S (0x80), H (0x10) and overflow (0x04), so F is 0x94 beside A =
    // 0x80.
    EXPECT_EQ(viaRegister, 0x8094);
    EXPECT_EQ(outcome({0x86}), viaRegister);
    EXPECT_EQ(outcome({0xC6, 0x01}), viaRegister);
}

TEST_F(MainInstructionsTest, IncrementAndDecrementEveryRegister) {
    for (unsigned r = 0; r < 8; ++r) {
        if (r == 6) continue;
        for (bool decrement : {false, true}) {
            distinctRegisters();
            regs.f = 0x29;
            // The reference writes its result into this same register, so the operand is taken
            // beforehand.
            uint8_t value = registerByCode(r);
            expectSameAsDirect(
                {uint8_t((decrement ? 0x05 : 0x04) | r << 3)},
                [&] { registerByCode(r) = decrement ? dec8(value) : inc8(value); }, "INC/DEC r", r);
        }
    }
}

TEST_F(MainInstructionsTest, SixteenBitIncrementDecrementAndAdd) {
    for (unsigned p = 0; p < 4; ++p) {
        struct Case {
            uint8_t op;
            uint16_t start, want;
        } cases[] = {{uint8_t(0x03 | p << 4), 0xFFFF, 0x0000},
                     {uint8_t(0x0B | p << 4), 0x0000, 0xFFFF}};
        for (const Case& c : cases) {
            SetUp();
            regs.f = 0xD7;
            switch (p) {
            case 0: setBc(c.start); break;
            case 1: setDe(c.start); break;
            case 2: setHl(c.start); break;
            default: regs.sp = c.start;
            }
            run(0x8000, {c.op});
            uint16_t pairs[4] = {bc(), de(), hl(), regs.sp};
            for (unsigned k = 0; k < 4; ++k)
                EXPECT_EQ(pairs[k], k == p ? c.want : 0) << std::hex << int(c.op);
            // Neither wrap may touch F, not even the increment that ends at zero.
            EXPECT_EQ(regs.f, 0xD7);
        }
    }

    struct AddCase {
        uint8_t op;
        uint16_t hlStart, other;
        uint8_t f;
        uint16_t wantHl;
        uint8_t wantF;
    } adds[] = {
        {0x09, 0xFFFF, 0x0001, 0x00, 0x0000, 0x01},  // ADD HL,BC: Z not set by the zero sum
        {0x09, 0xFFFF, 0x0001, 0xFF, 0x0000, 0xFD},
        {0x19, 0x0FFF, 0x0001, 0x12, 0x1000, 0x10},  // ADD HL,DE: H kept, not computed
        {0x29, 0x8000, 0x8000, 0x40, 0x0000, 0x41},  // ADD HL,HL: Z unchanged
        {0x39, 0x1234, 0x4321, 0x03, 0x5555, 0x00},  // ADD HL,SP
    };
    for (const AddCase& c : adds) {
        SetUp();
        setHl(c.hlStart);
        // Every possible operand gets the same value and the opcode picks one. ADD HL,HL uses none
        // of these, so its table row simply repeats the start value.
        setBc(c.other);
        setDe(c.other);
        regs.sp = c.other;
        regs.f = c.f;
        run(0x8000, {c.op});
        EXPECT_EQ(hl(), c.wantHl) << std::hex << int(c.op);
        EXPECT_EQ(regs.f, c.wantF) << std::hex << int(c.op);
    }
}

TEST_F(MainInstructionsTest, AccumulatorAndFlagOpcodes) {
    // In the DAA row, 0x9A needs a correction of 0x66 and wraps to 0x00, giving Z, H, parity and
    // C, or 0x55. The 0x17 row also ends with A = 0x00 but expects only C, since the accumulator
    // rotates leave Z alone.
    struct Case {
        uint8_t op, a, f, wantA, wantF;
    } cases[] = {
        {0x07, 0x80, 0x00, 0x01, 0x01}, {0x0F, 0x01, 0xFF, 0x80, 0xED},
        {0x17, 0x80, 0x00, 0x00, 0x01}, {0x1F, 0x01, 0x01, 0x80, 0x01},
        {0x27, 0x9A, 0x00, 0x00, 0x55}, {0x2F, 0x5A, 0x00, 0xA5, 0x12},
        {0x37, 0x00, 0xFF, 0x00, 0xED}, {0x3F, 0x00, 0x10, 0x00, 0x11},
    };
    for (const Case& c : cases) {
        regs.a = c.a;
        regs.f = c.f;
        run(0x8000, {c.op});
        EXPECT_EQ(regs.a, c.wantA) << std::hex << int(c.op);
        EXPECT_EQ(regs.f, c.wantF) << std::hex << int(c.op);
    }
}

TEST_F(MainInstructionsTest, InputAndOutputUseTheImmediatePortOnly) {
    regs.a = 0x99;
    regs.f = 0xFF;
    // A zero input with all flags set would expose an IN that updated flags, because F must stay
    // 0xFF. A starts at 0x99 to show that it does not leak into the port number.
    portStub.inValue[0x01] = 0x00;
    run(0x8000, {0xDB, 0x01});  // IN A,(1)
    EXPECT_EQ(regs.a, 0x00);
    EXPECT_EQ(regs.f, 0xFF);
    EXPECT_EQ(portStub.lastInPort, 1);
    EXPECT_EQ(regs.pc, 0x8002);

    regs.a = 0x3C;
    run(0x8000, {0xD3, 0x07});  // OUT (7),A
    // A fatal check, because indexing an empty log on the next line would be undefined behaviour.
    ASSERT_EQ(portStub.outLog.size(), 1u);
    EXPECT_EQ(portStub.outLog[0], (PortWrite{0x07, 0x3C}));
    EXPECT_EQ(regs.pc, 0x8002);
    EXPECT_EQ(regs.f, 0xFF);
}

}  // namespace
