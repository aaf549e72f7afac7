// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The memory map, the write rule, word accesses at region ends, the stack and the fetch model.
#include "tests/core/cpu_fixture.h"

namespace {

using MemoryTest = CpuTest;

// Fills RAM and every ROM page with bytes that differ from their neighbours and between pages.
void fillDistinct() {
    for (uint32_t i = 0; i < romSize; ++i) romImage[i] = uint8_t(i * 7 + (i >> 14) * 31 + 1);
    for (uint32_t i = 0; i < ramSize; ++i) ram[i] = uint8_t(i * 13 + 0x55);
}

TEST_F(MemoryTest, ReadsTranslateThroughTheSelectedPage) {
    fillDistinct();
    romPage = 3;
    EXPECT_EQ(readByte(0x0000), romImage[0]);
    EXPECT_EQ(readByte(0x3FFF), romImage[0x3FFF]);
    EXPECT_EQ(readByte(0x4000), romImage[0xC000]);
    EXPECT_EQ(readByte(0x7FFF), romImage[0xFFFF]);
    EXPECT_EQ(readByte(0x8000), ram[0]);
    EXPECT_EQ(readByte(0xFFFF), ram[0x7FFF]);
    romPage = 0x0E;  // only the low three bits select
    EXPECT_EQ(readByte(0x4000), romImage[6 * romPageSize]);
}

TEST_F(MemoryTest, WritesAlwaysLandInRam) {
    fillDistinct();
    uint8_t romByte = romImage[0x1234];
    writeByte(0x1234, 0x55);
    EXPECT_EQ(readByte(0x9234), 0x55);
    EXPECT_EQ(readByte(0x1234), romByte);
    writeByte(0x5678, 0x66);
    EXPECT_EQ(ram[0x5678 & 0x7FFF], 0x66);
}

TEST_F(MemoryTest, ReadWordTakesTheHighByteFromTheSameArrayUnlessAtItsEnd) {
    fillDistinct();
    struct Case {
        uint16_t address;
        uint8_t page;
        const uint8_t* low;
        const uint8_t* high;
    } cases[] = {
        {0x3FFF, 3, &romImage[0x3FFF], &romImage[0x4000]},  // page 1, not page 3
        {0x7FFF, 2, &romImage[0xBFFF], &romImage[0xC000]},  // page 3, not RAM
        {0x7FFF, 7, &romImage[0x1FFFF], &ram[0]},           // end of ROM: translated
        {0xBFFF, 1, &ram[0x3FFF], &ram[0x4000]},
        {0xFFFF, 1, &ram[0x7FFF], &romImage[0]},  // end of RAM: translated
        {0x4567, 5, &romImage[5 * 0x4000 + 0x567], &romImage[5 * 0x4000 + 0x568]},
    };
    for (const Case& c : cases) {
        romPage = c.page;
        EXPECT_EQ(readWord(c.address), *c.low | *c.high << 8)
            << std::hex << "address " << c.address << " page " << int(c.page);
    }
}

TEST_F(MemoryTest, WriteWordWrapsWithinRam) {
    for (uint16_t address : {uint16_t(0xFFFF), uint16_t(0x7FFF)}) {
        ram[0x7FFF] = ram[0] = 0;
        writeWord(address, 0x1234);
        EXPECT_EQ(ram[0x7FFF], 0x34);
        EXPECT_EQ(ram[0], 0x12);
    }
}

TEST_F(MemoryTest, StackWrapsAtSixteenBits) {
    regs.sp = 0x0000;
    pushWord(0xABCD);
    EXPECT_EQ(regs.sp, 0xFFFE);
    EXPECT_EQ(ram[0x7FFE], 0xCD);
    EXPECT_EQ(ram[0x7FFF], 0xAB);
    regs.sp = 0xFFFF;
    ram[0x7FFF] = 0x11;
    romImage[0] = 0x22;
    EXPECT_EQ(popWord(), 0x2211);
    EXPECT_EQ(regs.sp, 0x0001);
}

// Sequential fetching reads on in the same array; the map is consulted only by jumpTo and when
// the fetch runs off the end of its array. Each case runs two one-byte increments from
// start - 1 and names the register the second one must have hit.
TEST_F(MemoryTest, SequentialFetchCrossesBoundariesInTheSameArray) {
    constexpr uint8_t incB = 0x04, incC = 0x0C, incD = 0x14;
    struct Case {
        const char* what;
        uint16_t start;
        uint8_t page;
        uint8_t* first;   // byte at start
        uint8_t* next;    // where sequential fetching must continue
        uint8_t* mapped;  // what the map shows at start + 1, where that differs
        uint16_t pcAfter;
    } cases[] = {
        {"0x3FFF into page 1, not page 5", 0x3FFF, 5, &romImage[0x3FFF], &romImage[0x4000],
         &romImage[5 * 0x4000], 0x4001},
        {"0x7FFF of page 2 into page 3, not RAM", 0x7FFF, 2, &romImage[0xBFFF], &romImage[0xC000],
         &ram[0], 0x8001},
        {"0x7FFF of page 7 into RAM", 0x7FFF, 7, &romImage[0x1FFFF], &ram[0], nullptr, 0x8001},
        {"0xBFFF into 0xC000", 0xBFFF, 1, &ram[0x3FFF], &ram[0x4000], nullptr, 0xC001},
        {"0xFFFF into 0x0000", 0xFFFF, 1, &ram[0x7FFF], &romImage[0], nullptr, 0x0001},
    };
    for (const Case& c : cases) {
        SetUp();
        romPage = c.page;
        *c.first = incB;
        *c.next = incC;
        if (c.mapped) *c.mapped = incD;
        jumpTo(c.start);
        stepCpu();
        stepCpu();
        EXPECT_EQ(regs.b, 1) << c.what;
        EXPECT_EQ(regs.c, 1) << c.what;
        EXPECT_EQ(regs.d, 0) << c.what;
        EXPECT_EQ(regs.pc, c.pcAfter) << c.what;
    }
}

TEST_F(MemoryTest, AnOperandCanStraddleTheEndOfRam) {
    ram[0x7FFF] = 0x3E;  // LD A,n at 0xFFFF
    romImage[0] = 0x42;  // n at 0x0000
    run(0xFFFF, {});
    EXPECT_EQ(regs.a, 0x42);
    EXPECT_EQ(regs.pc, 0x0001);
}

TEST_F(MemoryTest, PagingTakesEffectAtTheNextJump) {
    romPage = 1;
    regs.a = 3;
    place(0x5000, {0xD3, 0x05,             // OUT (5),A: select page 3
                   0x04,                   // INC B, still from page 1
                   0xC3, 0x10, 0x50});     // JP 0x5010
    romImage[1 * 0x4000 + 0x1010] = 0x0C;  // INC C in page 1
    romImage[3 * 0x4000 + 0x1002] = 0x1C;  // INC E in page 3: must not run
    romImage[3 * 0x4000 + 0x1010] = 0x14;  // INC D in page 3
    jumpTo(0x5000);
    for (int i = 0; i < 4; ++i) stepCpu();
    EXPECT_EQ(romPage, 3);
    EXPECT_EQ(regs.b, 1);
    EXPECT_EQ(regs.e, 0);
    EXPECT_EQ(regs.d, 1);
    EXPECT_EQ(regs.c, 0);
}

TEST_F(MemoryTest, CodeWrittenAheadInRamRunsInItsNewForm) {
    run(0x9000,
        {0x21, 0x06, 0x90,  // LD HL,0x9006
         0x36, 0x04,        // LD (HL),0x04: turns the next byte into INC B
         0x00,              // NOP
         0x0C},             // INC C, overwritten before it is fetched
        4);
    EXPECT_EQ(regs.b, 1);
    EXPECT_EQ(regs.c, 0);
    EXPECT_EQ(regs.pc, 0x9007);
}

TEST_F(MemoryTest, WritesToRomAddressesDoNotChangeRomCode) {
    place(0x1000, {0x04});  // INC B in ROM
    run(0x9000,
        {0x21, 0x00, 0x10,   // LD HL,0x1000
         0x36, 0x0C,         // LD (HL),0x0C goes to RAM at 0x9000: over this code
         0xC3, 0x00, 0x10},  // JP 0x1000
        4);
    EXPECT_EQ(regs.b, 1);
    EXPECT_EQ(ram[0x1000], 0x0C);
    EXPECT_EQ(romImage[0x1000], 0x04);
}

}  // namespace

// Instructions whose bytes run off the end of their array take the rest where the map points
// at that PC, whatever kind of instruction they are; what follows goes on from there.
TEST_F(MemoryTest, InstructionsStraddlingTheEndOfAnArray) {
    struct Case {
        const char* what;
        uint16_t start;
        uint8_t page;
        std::initializer_list<uint8_t> code;
        uint16_t pcAfter;
    };
    const Case cases[] = {
        {"LD IX,0x1234 across 0xFFFF", 0xFFFE, 1, {0xDD, 0x21, 0x34, 0x12}, 0x0002},
        {"CALL 0x9000 across 0xFFFF", 0xFFFE, 1, {0xCD, 0x00, 0x90}, 0x9000},
        {"JR +0x10 from the end of page 7", 0x7FFF, 7, {0x18, 0x10}, 0x8011},
        {"SET 0,(IX+1) across 0xFFFF", 0xFFFD, 1, {0xDD, 0xCB, 0x01, 0xC6}, 0x0001},
    };
    for (const Case& c : cases) {
        SetUp();
        romPage = c.page;
        regs.sp = 0xF000;
        regs.ix = 0xA000;
        place(c.start, c.code);
        jumpTo(c.start);
        stepCpu();
        EXPECT_EQ(regs.pc, c.pcAfter) << c.what;
    }
    SetUp();
    regs.sp = 0xF000;
    place(0xFFFE, {0xCD, 0x00, 0x90});
    jumpTo(0xFFFE);
    stepCpu();
    EXPECT_EQ(readWord(0xEFFE), 0x0001) << "CALL pushes the address after its last byte";

    SetUp();
    regs.ix = 0xA000;
    place(0xFFFD, {0xDD, 0xCB, 0x01, 0xC6, 0x3C});  // SET 0,(IX+1); INC A at 0x0001
    jumpTo(0xFFFD);
    stepCpu();
    stepCpu();
    EXPECT_EQ(ram[0x2001], 0x01);
    EXPECT_EQ(regs.a, 1) << "the next instruction comes from ROM page 0 at 0x0001";
    EXPECT_EQ(regs.pc, 0x0002);
}
