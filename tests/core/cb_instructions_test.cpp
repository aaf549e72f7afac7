// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The CB table: rotates and shifts, BIT, RES and SET on the eight operands.
#include "tests/core/cpu_fixture.h"

#include "core/alu.h"
#include "core/dispatch.h"

namespace {

using CbInstructionsTest = CpuTest;

// Operand codes 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 6 (HL), 7 A as the test decodes them. HL points
// into RAM at 0x9617 whenever a register other than H or L is the operand.
uint8_t& operandByCode(unsigned code) {
    // The pointers lead to the live registers and memory, so writing through the returned
    // reference changes the machine's state. Code 6 is fixed at ram[0x1617], address 9617, and
    // does not follow HL. The code must be 0 to 7.
    uint8_t* operands[8] = {&regs.b, &regs.c, &regs.d,      &regs.e,
                            &regs.h, &regs.l, &ram[0x1617], &regs.a};
    return *operands[code];
}

// No two operands hold the same value, so an instruction that reads or writes the wrong one shows.
// Call it before storing a case's operand, which it would overwrite.
void distinctRegisters() {
    regs.a = 0xA1;
    regs.b = 0xB2;
    regs.c = 0xC3;
    regs.d = 0xD4;
    regs.e = 0xE5;
    regs.h = 0x96;
    regs.l = 0x17;
    ram[0x1617] = 0x6B;
}

TEST(CbTable, OnlyTheUndocumentedShiftsAreIllegal) {
    for (unsigned op = 0; op < 256; ++op) {
        EXPECT_NE(cbTable[op], nullptr);
        // Checked both ways: the eight codes 30 to 37 lead to illegalOpcode and no other code
        // does.
        EXPECT_EQ(cbTable[op] == &illegalOpcode, op >= 0x30 && op <= 0x37) << std::hex << op;
    }
    EXPECT_EQ(dispatchTables[1], &cbTable);
}

TEST_F(CbInstructionsTest, EdgeCases) {
    struct Case {
        const char* what;
        uint8_t op;
        uint8_t value, f;  // the operand and F before
        uint8_t want, wantF;
    } cases[] = {
        {"RLC B", 0x00, 0x80, 0x00, 0x01, 0x01},   {"RL A", 0x17, 0x80, 0x01, 0x01, 0x01},
        {"RR A", 0x1F, 0x01, 0x00, 0x00, 0x45},    {"SRL A", 0x3F, 0x01, 0xFF, 0x00, 0x45},
        {"SRA A", 0x2F, 0x80, 0x00, 0xC0, 0x84},   {"SLA A", 0x27, 0xFF, 0x00, 0xFE, 0x81},
        {"RRC C", 0x09, 0x01, 0xFF, 0x80, 0x81},   {"BIT 7,A", 0x7F, 0x80, 0x00, 0x80, 0x10},
        {"BIT 7,A", 0x7F, 0x00, 0xFF, 0x00, 0xFD}, {"BIT 0,B", 0x40, 0x01, 0xFF, 0x01, 0xBD},
        {"RES 7,A", 0xBF, 0xFF, 0x5A, 0x7F, 0x5A}, {"SET 0,A", 0xC7, 0x00, 0xA5, 0x01, 0xA5},
        {"SET 7,B", 0xF8, 0x00, 0x00, 0x80, 0x00}, {"RES 0,(HL)", 0x86, 0xFF, 0x28, 0xFE, 0x28},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, not per case, so each case calls it itself.
        SetUp();
        distinctRegisters();
        // The low three bits name the operand: C7 gives 7, A; 86 gives 6, (HL).
        unsigned z = c.op & 7;
        operandByCode(z) = c.value;
        regs.f = c.f;
        run(0x8000, {0xCB, c.op});
        EXPECT_EQ(operandByCode(z), c.want) << c.what;
        EXPECT_EQ(regs.f, c.wantF) << c.what;
        EXPECT_EQ(regs.pc, 0x8002) << c.what;
    }
}

// Every implemented entry against the byte operation applied by hand: right operation, right
// operand, nothing else touched.
TEST_F(CbInstructionsTest, EveryEntryActsOnItsOperandOnly) {
    using Shift = uint8_t (*)(uint8_t);
    // Indexed by bits 3 to 5 of the opcode. The null entry belongs to 30 to 37, which the loop
    // skips before it could be called.
    const Shift shifts[8] = {rlc8, rrc8, rl8, rr8, sla8, sra8, nullptr, srl8};
    for (unsigned op = 0; op < 256; ++op) {
        if (op >= 0x30 && op <= 0x37) continue;
        // 9E splits into x=2, y=3, z=6, which is RES 3,(HL): the 6B in memory becomes 63.
        unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7;
        // F all clear shows flags wrongly left unset, F all set shows flags wrongly kept.
        for (uint8_t f : {uint8_t(0x00), uint8_t(0xFF)}) {
            SetUp();
            distinctRegisters();
            regs.f = f;
            // The expected result is worked out on the live registers and memory, so their start
            // values are saved here and put back before the instruction runs.
            RegisterBlock startRegs = regs;
            uint8_t startMemory = ram[0x1617];
            uint8_t v = operandByCode(z);
            if (x == 0) operandByCode(z) = shifts[y](v);
            else if (x == 1) bit8(y, v);
            else if (x == 2) operandByCode(z) = uint8_t(v & ~(1u << y));
            else operandByCode(z) = uint8_t(v | 1u << y);
            // Taken after the byte operation, so it includes the flags that operation set in
            // regs.f.
            RegisterBlock want = regs;
            want.pc = 0x8002;
            uint8_t wantMemory = ram[0x1617];
            regs = startRegs;
            ram[0x1617] = startMemory;
            run(0x8000, {0xCB, uint8_t(op)});
            EXPECT_EQ(regs, want) << "CB " << std::hex << op << " F " << int(f);
            EXPECT_EQ(ram[0x1617], wantMemory) << "CB " << std::hex << op;
        }
    }
}

// A read below 8000 comes from ROM, but the write goes to the RAM byte whose index is the address
// itself: SET 0 at 1234 reads 10 from ROM and puts 11 in ram[0x1234].
TEST_F(CbInstructionsTest, MemoryOperandBelowRamReadsRomAndWritesRam) {
    romImage[0x1234] = 0x10;
    setHl(0x1234);
    run(0x8000, {0xCB, 0xC6});  // SET 0,(HL)
    EXPECT_EQ(romImage[0x1234], 0x10);
    EXPECT_EQ(ram[0x1234], 0x11);

    SetUp();
    romImage[0x0200] = 0x81;
    setHl(0x0200);
    run(0x8000, {0xCB, 0x06});  // RLC (HL)
    EXPECT_EQ(ram[0x0200], 0x03);
    EXPECT_EQ(regs.f, 0x05);

    SetUp();
    romPage = 5;
    // Addresses from 4000 show the page in romPage: 4010 is offset 10 of page 5.
    romImage[5 * 0x4000 + 0x0010] = 0x01;  // page 1 holds 0 there
    setHl(0x4010);
    run(0x8000, {0xCB, 0x46});  // BIT 0,(HL)
    EXPECT_EQ(regs.f & flagZ, 0);
    EXPECT_EQ(ram[0x4010], 0x00);  // BIT only reads
    // HL is unchanged, so only the page differs; the bit now reads 0 and Z is set.
    romPage = 1;
    run(0x8000, {0xCB, 0x46});
    EXPECT_EQ(regs.f & flagZ, flagZ);
}

TEST_F(CbInstructionsTest, UndocumentedShiftsStopAndChangeNothing) {
    for (uint8_t op = 0x30; op <= 0x37; ++op) {
        SetUp();
        distinctRegisters();
        regs.f = 0x5A;
        RegisterBlock before = regs;
        run(0x8000, {0xCB, op});
        EXPECT_EQ(controlWord.load(), ControlIllegalOpcode) << std::hex << int(op);
        // Both opcode bytes count as fetched, so PC is the one register allowed to differ from the
        // copy.
        before.pc = 0x8002;
        EXPECT_EQ(regs, before) << std::hex << int(op);
        EXPECT_EQ(ram[0x1617], 0x6B);
    }
}

}  // namespace
