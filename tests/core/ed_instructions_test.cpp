// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The ED table: flag cases of the arithmetic, I/O and register forms, the block instructions
// with their stop conditions, port side effects and memory-map rules, and RETN/RETI.
#include "tests/core/cpu_fixture.h"

#include <array>
#include <cstdint>
#include <vector>

#include "core/alu.h"
#include "core/dispatch.h"

namespace {

using EdTest = CpuTest;

// As the address is below 0x8000, place stores the code in romImage, so the RAM checks never meet
// the instruction bytes. Changing romPage does not move the code either, because only
// 0x4000-0x7FFF follows the selected page.
constexpr uint16_t codeAt = 0x0100;  // code runs from ROM page 0 unless a test needs RAM

// One ED instruction on A, F and HL, with the same 16-bit operand in BC, DE and SP so that
// each pair form sees it. Everything but A, F, HL and PC must stay as it was.
struct ArithmeticCase {
    const char* what;
    uint8_t op;
    uint8_t a, f;
    // The rows for NEG and for the HL,HL forms leave operand at 0, since those instructions read
    // none of BC, DE and SP.
    uint16_t hl, operand;
    uint8_t aOut, fOut;
    uint16_t hlOut;
};

TEST_F(EdTest, ArithmeticFlagCases) {
    // Expected F is the sum of S 0x80, Z 0x40, H 0x10, P/V 0x04, N 0x02 and C 0x01. NEG 0x80 gives
    // 0x80 again, with S, P/V, N and C, hence 0x87; NEG 0x01 borrows from the low nibble too,
    // hence 0x93. The 16-bit rows expect H clear even when bit 11 carries: 0x0FFF + 0x0001 + carry
    // = 0x1001 with F = 0x00.
    const ArithmeticCase cases[] = {
        {"NEG 0x80", 0x44, 0x80, 0x00, 0, 0, 0x80, 0x87, 0},
        {"NEG 0x00", 0x44, 0x00, 0x00, 0, 0, 0x00, 0x42, 0},
        {"NEG 0x01 clears bits 5 and 3", 0x44, 0x01, 0xFF, 0, 0, 0xFF, 0x93, 0},
        {"NEG 0x10: no half borrow", 0x44, 0x10, 0x00, 0, 0, 0xF0, 0x83, 0},
        {"SBC HL,DE 0 - 1", 0x52, 0, 0x00, 0x0000, 0x0001, 0, 0x83, 0xFFFF},
        {"SBC HL,BC with carry to zero", 0x42, 0, 0x01, 0x1235, 0x1234, 0, 0x42, 0x0000},
        {"SBC HL,SP overflow", 0x72, 0, 0x00, 0x8000, 0x0001, 0, 0x06, 0x7FFF},
        {"SBC HL,HL with carry", 0x62, 0, 0x01, 0x1234, 0, 0, 0x83, 0xFFFF},
        {"SBC HL,HL without carry", 0x62, 0, 0xFE, 0x1234, 0, 0, 0x42, 0x0000},
        {"ADC HL,BC overflow, H stays 0", 0x4A, 0, 0x01, 0x7FFF, 0x0000, 0, 0x84, 0x8000},
        {"ADC HL,DE carry out of bit 11 only", 0x5A, 0, 0xFF, 0x0FFF, 0x0001, 0, 0x00, 0x1001},
        {"ADC HL,SP carry out to zero", 0x7A, 0, 0x00, 0xFFFF, 0x0001, 0, 0x41, 0x0000},
        {"ADC HL,HL doubles", 0x6A, 0, 0x00, 0x8000, 0, 0, 0x45, 0x0000},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        regs.a = c.a;
        regs.f = c.f;
        setHl(c.hl);
        setBc(c.operand);
        setDe(c.operand);
        regs.sp = c.operand;
        // The expected block is copied after all inputs are set and before the run, so that only
        // the fields patched below may differ. Comparing the whole block also catches a stray
        // write to the alternate registers, IX, IY or the interrupt byte.
        RegisterBlock want = regs;
        want.a = c.aOut;
        want.f = c.fOut;
        want.l = uint8_t(c.hlOut);
        want.h = uint8_t(c.hlOut >> 8);
        want.pc = codeAt + 2;
        run(codeAt, {0xED, c.op});
        EXPECT_EQ(regs, want);
    }
}

// IN r,(C): S, Z, parity of the byte; C kept; the port is C alone. OUT (C),r: flags unchanged.
TEST_F(EdTest, InputAndOutputThroughC) {
    // The pointer to member lets one loop check each destination: it names the field of the
    // expected block that receives the byte.
    struct Case {
        uint8_t op;
        uint8_t RegisterBlock::*target;
    } const inputs[] = {{0x40, &RegisterBlock::b}, {0x48, &RegisterBlock::c},
                        {0x50, &RegisterBlock::d}, {0x58, &RegisterBlock::e},
                        {0x60, &RegisterBlock::h}, {0x68, &RegisterBlock::l},
                        {0x78, &RegisterBlock::a}};
    // 0xFF has S and even parity, so 0x80 + 0x04 = 0x84, and a carry set before stays, giving
    // 0x85. 0x00 gives Z and even parity, 0x44. 0x01 has odd parity, so starting from 0xFE every
    // flag ends up clear.
    struct Value {
        uint8_t read, f, fOut;
    } const values[] = {{0xFF, 0x00, 0x84},
                        {0xFF, 0xFF, 0x85},
                        {0x00, 0x00, 0x44},
                        {0x00, 0x01, 0x45},
                        {0x01, 0xFE, 0x00}};
    for (const Case& c : inputs)
        for (const Value& v : values) {
            SCOPED_TRACE(testing::Message() << "ED " << std::hex << int(c.op) << " reading "
                                            << int(v.read) << " F=" << int(v.f));
            SetUp();
            // B differs from C so that a port number taken from B would show in lastInPort.
            regs.b = 0x77;
            regs.c = 0x21;
            regs.f = v.f;
            portStub.inValue[0x21] = v.read;
            RegisterBlock want = regs;
            // For ED 48 the destination is C itself. The port must be taken from C before the byte
            // read replaces it, and lastInPort below still expects 0x21.
            want.*c.target = v.read;
            want.f = v.fOut;
            want.pc = codeAt + 2;
            run(codeAt, {0xED, c.op});
            EXPECT_EQ(regs, want);
            EXPECT_EQ(portStub.lastInPort, 0x21);
            EXPECT_EQ(portStub.inCount, 1);
        }

    SetUp();
    regs.f = 0xD7;
    regs.a = 1;
    // BC, DE, HL and A hold different bytes, so each log entry identifies its source register. C
    // is both the port and, in the second instruction, the data, hence the entry {0x10, 0x10}.
    setBc(0x9910);
    setDe(0x0403);
    setHl(0x0605);
    place(codeAt,
          {0xED, 0x41, 0xED, 0x49, 0xED, 0x51, 0xED, 0x59, 0xED, 0x61, 0xED, 0x69, 0xED, 0x79});
    jumpTo(codeAt);
    // One step for each two-byte OUT; the log then lists the writes in program order.
    for (int i = 0; i < 7; ++i) stepCpu();
    const std::vector<PortWrite> wantLog = {{0x10, 0x99}, {0x10, 0x10}, {0x10, 4}, {0x10, 3},
                                            {0x10, 6},    {0x10, 5},    {0x10, 1}};
    EXPECT_EQ(portStub.outLog, wantLog);
    EXPECT_EQ(regs.f, 0xD7);
}

TEST_F(EdTest, SixteenBitLoadsThroughMemory) {
    // LD (nn),rr writes into RAM even at a ROM address; LD rr,(nn) reads through the map.
    regs.b = 0xBE;
    regs.c = 0xEF;
    regs.d = 0x12;
    regs.e = 0x34;
    regs.sp = 0xCAFE;
    // Stores BC at 0x1000, DE at 0x9002 and SP at 0xFFFF. A RAM offset is the address & 0x7FFF, so
    // the second store is found at ram[0x1002] and the first at ram[0x1000], although 0x1000 reads
    // from ROM.
    place(codeAt, {0xED, 0x43, 0x00, 0x10, 0xED, 0x53, 0x02, 0x90, 0xED, 0x73, 0xFF, 0xFF});
    jumpTo(codeAt);
    for (int i = 0; i < 3; ++i) stepCpu();
    EXPECT_EQ(regs.pc, codeAt + 12);
    EXPECT_EQ(ram[0x1000], 0xEF);
    EXPECT_EQ(ram[0x1001], 0xBE);
    EXPECT_EQ(ram[0x1002], 0x34);
    EXPECT_EQ(ram[0x1003], 0x12);
    EXPECT_EQ(ram[0x7FFF], 0xFE);  // a word at 0xFFFF wraps its high byte to 0x0000
    EXPECT_EQ(ram[0x0000], 0xCA);
    // The ROM byte at the address stored to must be untouched; the store went to the RAM beneath
    // it.
    EXPECT_EQ(romImage[0x1000], 0);

    SetUp();
    // The page must be set after SetUp, which selects page 1, and before the next place, which
    // writes through the current mapping: 0x4567 lands at romImage[3 * 0x4000 + 0x0567].
    romPage = 3;
    place(0x4567, {0x11, 0x22});  // page 3
    place(0x1000, {0x33, 0x44});
    place(0x9000, {0x55, 0x66});
    place(codeAt, {0xED, 0x4B, 0x67, 0x45, 0xED, 0x5B, 0x00, 0x10, 0xED, 0x7B, 0x00, 0x90});
    jumpTo(codeAt);
    for (int i = 0; i < 3; ++i) stepCpu();
    // The low byte comes first in memory, so 0x11, 0x22 loads as 0x2211.
    EXPECT_EQ(bc(), 0x2211);
    EXPECT_EQ(de(), 0x4433);
    EXPECT_EQ(regs.sp, 0x6655);
    EXPECT_EQ(regs.pc, codeAt + 12);
}

// LD A,I: S, Z of I, P/V = IFF1, C kept. LD A,R: there is no R, A := 0. LD I,A and LD R,A
// change no flag.
TEST_F(EdTest, InterruptAndRefreshRegisterLoads) {
    struct Case {
        const char* what;
        // In interruptByte bit 0 is IFF1 and bits 1 and 2 hold the mode. The row with 0x06 has
        // mode bits set but IFF1 clear, so it fails if P/V is derived from more than bit 0.
        uint8_t op, a, f, i, interruptByte;
        uint8_t aOut, fOut, iOut;
    } const cases[] = {
        {"LD A,R with IFF1 and C set", 0x5F, 0x99, 0xFF, 0x12, 0x01, 0x00, 0x45, 0x12},
        {"LD A,R with IFF1 clear", 0x5F, 0x99, 0x00, 0x12, 0x06, 0x00, 0x40, 0x12},
        {"LD A,I of 0x80, IFF1 clear", 0x57, 0x00, 0x01, 0x80, 0x00, 0x80, 0x81, 0x80},
        {"LD A,I of 0x00, IFF1 set", 0x57, 0x55, 0xBA, 0x00, 0x05, 0x00, 0x44, 0x00},
        {"LD I,A", 0x47, 0x3C, 0xFF, 0x00, 0x00, 0x3C, 0xFF, 0x3C},
        {"LD R,A does nothing", 0x4F, 0x3C, 0x28, 0x11, 0x01, 0x3C, 0x28, 0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        regs.a = c.a;
        regs.f = c.f;
        regs.i = c.i;
        regs.interruptByte = c.interruptByte;
        RegisterBlock want = regs;
        want.a = c.aOut;
        want.f = c.fOut;
        want.i = c.iOut;
        want.pc = codeAt + 2;
        run(codeAt, {0xED, c.op});
        EXPECT_EQ(regs, want);
    }
}

TEST_F(EdTest, InterruptModesKeepTheOtherBitsOfTheInterruptByte) {
    const std::array<std::array<uint8_t, 2>, 3> modes = {{{0x46, 0}, {0x56, 1}, {0x5E, 2}}};
    for (auto [op, mode] : modes) {
        SetUp();
        regs.interruptByte = 0xFF;
        run(codeAt, {0xED, op});
        // The mode occupies bits 1 and 2, so the other bits of 0xFF leave 0xF9, and the modes 0, 1
        // and 2 give 0xF9, 0xFB and 0xFD. Starting from all ones shows both that the old mode is
        // cleared and that IFF1 survives.
        EXPECT_EQ(regs.interruptByte, 0xF9 | mode << 1) << int(op);
    }
}

// With A = 0x12 and memory 0x34, RRD moves the memory's low nibble into A (0x14) and A's low
// nibble into the memory's high one (0x23). RLD moves the high nibble into A (0x13) and shifts A's
// 2 in from below (0x42). A's high nibble stays. S, Z and parity describe the new A, and C is
// kept.
TEST_F(EdTest, NibbleRotates) {
    struct Case {
        const char* what;
        uint8_t op;
        uint16_t hl;
        uint8_t a, m, f, aOut, mOut, fOut;
    } const cases[] = {
        {"RRD", 0x67, 0x9000, 0x12, 0x34, 0x00, 0x14, 0x23, 0x04},
        {"RLD", 0x6F, 0x9000, 0x12, 0x34, 0x00, 0x13, 0x42, 0x00},
        {"RRD keeps C, clears H and N", 0x67, 0x9000, 0x80, 0x00, 0xFF, 0x80, 0x00, 0x81},
        {"RLD to zero", 0x6F, 0x9000, 0x00, 0x0F, 0x01, 0x00, 0xF0, 0x45},
        {"RRD on ROM writes RAM", 0x67, 0x2000, 0x12, 0x34, 0x00, 0x14, 0x23, 0x04},
        {"RLD on the paged ROM", 0x6F, 0x4000, 0x12, 0x34, 0x00, 0x13, 0x42, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // This comes before place, because the row at 0x4000 must put its byte into the page that
        // the instruction will read.
        romPage = 2;
        place(c.hl, {c.m});
        regs.a = c.a;
        regs.f = c.f;
        setHl(c.hl);
        run(codeAt, {0xED, c.op});
        EXPECT_EQ(regs.a, c.aOut);
        EXPECT_EQ(regs.f, c.fOut);
        // The result goes to RAM at offset hl & 0x7FFF, even when the operand was read from ROM.
        EXPECT_EQ(ram[c.hl & 0x7FFF], c.mOut);
        EXPECT_EQ(readByte(c.hl), c.hl < 0x8000 ? c.m : c.mOut);  // the ROM byte stays
    }
}

// ---- block transfer ------------------------------------------------------------------------

struct BlockLoadCase {
    const char* what;
    uint8_t op;
    uint16_t hl, de, bc;
    uint8_t f;
    // hlOut and deOut point one past the last byte moved, in the direction of the move, so a
    // downward copy that ends at 0x9000 leaves 0x8FFF.
    uint16_t hlOut, deOut, bcOut;
    uint8_t fOut;
    std::vector<uint8_t> ramFrom9000;  // RAM 0x9000... afterwards; it starts as 0x10, 0x11, ...
};

// The flags keep S, Z, bits 5 and 3 and C (mask 0xE9), clear H and N, and set P/V while BC is not
// 0: LDI with BC = 2 turns 0xFF into 0xED, LDIR ends with 0xE9. The overlapping rows need a strict
// byte by byte copy: with DE = HL + 1 each step reads the byte just written, so 0x10 spreads,
// which a block move that preserves its source would not do.
TEST_F(EdTest, BlockLoads) {
    const BlockLoadCase cases[] = {
        {"LDI with BC = 2 sets P/V",
         0xA0,
         0x9000,
         0x9008,
         2,
         0xFF,
         0x9001,
         0x9009,
         1,
         0xED,
         {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x10, 0x19}},
        {"LDI with BC = 1 clears P/V",
         0xA0,
         0x9000,
         0x9008,
         1,
         0x16,
         0x9001,
         0x9009,
         0,
         0x00,
         {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x10, 0x19}},
        {"LDD steps down",
         0xA8,
         0x9003,
         0x9001,
         5,
         0x00,
         0x9002,
         0x9000,
         4,
         0x04,
         {0x10, 0x13, 0x12, 0x13}},
        {"LDIR keeps S, Z, bits 5 and 3, C",
         0xB0,
         0x9000,
         0x9004,
         3,
         0xFF,
         0x9003,
         0x9007,
         0,
         0xE9,
         {0x10, 0x11, 0x12, 0x13, 0x10, 0x11, 0x12, 0x17}},
        {"LDIR with DE = HL + 1 replicates the first byte",
         0xB0,
         0x9000,
         0x9001,
         5,
         0x00,
         0x9005,
         0x9006,
         0,
         0x00,
         {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x16}},
        {"LDDR copies a block down in place",
         0xB8,
         0x9003,
         0x9005,
         4,
         0x04,
         0x8FFF,
         0x9001,
         0,
         0x00,
         {0x10, 0x11, 0x10, 0x11, 0x12, 0x13, 0x16}},
        {"LDDR with DE = HL - 1 replicates downwards",
         0xB8,
         0x9004,
         0x9003,
         4,
         0x00,
         0x9000,
         0x8FFF,
         0,
         0x00,
         {0x14, 0x14, 0x14, 0x14, 0x14, 0x15}},
    };
    for (const BlockLoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // RAM offset 0x1000 is Z80 address 0x9000. Each byte's value tells its original position.
        for (int i = 0; i < 32; ++i) ram[0x1000 + i] = uint8_t(0x10 + i);
        setHl(c.hl);
        setDe(c.de);
        setBc(c.bc);
        regs.f = c.f;
        RegisterBlock want = regs;
        want.l = uint8_t(c.hlOut);
        want.h = uint8_t(c.hlOut >> 8);
        want.e = uint8_t(c.deOut);
        want.d = uint8_t(c.deOut >> 8);
        want.c = uint8_t(c.bcOut);
        want.b = uint8_t(c.bcOut >> 8);
        want.f = c.fOut;
        // The repeating forms also expect PC past the instruction after a single stepCpu: the
        // whole repetition is one step of the core.
        want.pc = codeAt + 2;
        run(codeAt, {0xED, c.op});
        EXPECT_EQ(regs, want);
        // Only as many bytes are compared as the row lists, so a row should extend past its last
        // written byte to catch a copy that runs too far.
        std::vector<uint8_t> got(ram + 0x1000, ram + 0x1000 + c.ramFrom9000.size());
        EXPECT_EQ(got, c.ramFrom9000);
    }
}

// Both addresses lie below 0x8000: the read sees ROM page 0, while the write lands in RAM at the
// same address and leaves the ROM as it was.
TEST_F(EdTest, LdiCopiesRomIntoRam) {
    romImage[0x1000] = 0xA5;
    setHl(0x1000);
    setDe(0x2000);
    setBc(1);
    run(codeAt, {0xED, 0xA0});
    EXPECT_EQ(ram[0x2000], 0xA5);
    EXPECT_EQ(romImage[0x2000], 0x00);
}

// BC is not set here; the test takes it to be 0 after SetUp. The count is decremented before it is
// tested, so 0 means 65536 moves, and HL and DE wrap round to where they started.
TEST_F(EdTest, LdirWithBcZeroOnItselfMovesSixtyFourKilobytes) {
    setHl(0x8000);
    setDe(0x8000);
    regs.f = 0xFF;
    run(codeAt, {0xED, 0xB0});
    EXPECT_EQ(bc(), 0);
    EXPECT_EQ(hl(), 0x8000);
    EXPECT_EQ(de(), 0x8000);
    EXPECT_EQ(regs.f, 0xE9);
    EXPECT_EQ(regs.pc, codeAt + 2);
}

// With BC = 0 and DE = HL + 1 the whole address space passes through: the first half of the
// run replicates RAM's first byte, the second half reads the ROM (page 0, then the selected
// page) and writes each byte one address higher, the last one wrapping to RAM offset 0. Each
// step must translate its source anew.
TEST_F(EdTest, LdirWithBcZeroOverTheWholeAddressSpace) {
    romPage = 3;
    // i * 7 alone repeats every 256 bytes and would make all pages alike. The i / 251 term makes
    // page 1 differ from page 3, so reading the wrong page is noticed.
    for (uint32_t i = 0; i < romSize; ++i) romImage[i] = uint8_t(i * 7 + i / 251);
    // The code goes in after the fill, which would otherwise overwrite it.
    place(codeAt, {0xED, 0xB0});
    // The seed fills RAM during the first half. If the source were still read from RAM after HL
    // wraps to 0x0000, the bytes found below would be 0x5A instead of the ROM's.
    ram[0] = 0x5A;
    setHl(0x8000);
    setDe(0x8001);
    jumpTo(codeAt);
    stepCpu();
    EXPECT_EQ(bc(), 0);
    EXPECT_EQ(hl(), 0x8000);
    EXPECT_EQ(de(), 0x8001);
    // Works out the expected byte straight from romImage, without the core's own address
    // translation, which is what is being tested.
    auto romByte = [](uint16_t address) {
        return address < 0x4000 ? romImage[address] : romImage[3 * 0x4000 + (address & 0x3FFF)];
    };
    // Stops after five mismatches, since one wrong translation could otherwise report thousands.
    int mismatches = 0;
    for (uint32_t address = 0; address < 0x8000 && mismatches < 5; ++address) {
        uint8_t want = romByte(uint16_t(address));
        // The byte read at address was written to address + 1. For 0x7FFF that is 0x8000, which is
        // RAM offset 0, hence the mask.
        uint8_t got = ram[(address + 1) & 0x7FFF];
        if (got != want) {
            ++mismatches;
            ADD_FAILURE() << "RAM offset " << ((address + 1) & 0x7FFF) << " holds " << int(got)
                          << ", want the ROM byte of " << address << ": " << int(want);
        }
    }
}

// ---- block compare ---------------------------------------------------------------------------

TEST_F(EdTest, BlockCompares) {
    // C is kept, N is set, S, Z and H come from A minus the last byte compared, and P/V says that
    // BC is not yet 0. CPDR from 0x9008 looking for 0x12 makes seven compares, down to 0x9002, so
    // BC = 20 - 7 = 13 and HL = 0x9001. A match on the last count gives 0x42: P/V is clear, and
    // only Z tells it from a search that ran out.
    struct Case {
        const char* what;
        uint8_t op;
        uint16_t hl, bc;
        uint8_t a, f;
        uint16_t hlOut, bcOut;
        uint8_t fOut;
    } const cases[] = {
        // RAM at 0x9000: 0x10, 0x11, ..., 0x2F
        {"CPI match, C kept", 0xA1, 0x9003, 5, 0x13, 0x01, 0x9004, 4, 0x47},
        {"CPI no match, last count", 0xA1, 0x9000, 1, 0x20, 0x00, 0x9001, 0, 0x02},
        {"CPI half borrow", 0xA1, 0x9001, 3, 0x20, 0xFE, 0x9002, 2, 0x16},
        {"CPD steps down", 0xA9, 0x9005, 2, 0x00, 0x00, 0x9004, 1, 0x96},
        {"CPIR matching the first byte", 0xB1, 0x9000, 5, 0x10, 0x00, 0x9001, 4, 0x46},
        {"CPIR matching the first byte, last count", 0xB1, 0x9000, 1, 0x10, 0x00, 0x9001, 0, 0x42},
        {"CPIR without a match, BC = 1", 0xB1, 0x9000, 1, 0x05, 0x00, 0x9001, 0, 0x82},
        {"CPIR stops at the match", 0xB1, 0x9000, 10, 0x14, 0x01, 0x9005, 5, 0x47},
        {"CPIR runs out at a match on the last byte", 0xB1, 0x9000, 3, 0x12, 0x00, 0x9003, 0, 0x42},
        {"CPIR runs out without a match", 0xB1, 0x9000, 4, 0x00, 0xFF, 0x9004, 0, 0x93},
        {"CPDR stops at the match", 0xB9, 0x9008, 20, 0x12, 0x00, 0x9001, 13, 0x46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (int i = 0; i < 32; ++i) ram[0x1000 + i] = uint8_t(0x10 + i);
        setHl(c.hl);
        setBc(c.bc);
        regs.a = c.a;
        regs.f = c.f;
        RegisterBlock want = regs;
        want.l = uint8_t(c.hlOut);
        want.h = uint8_t(c.hlOut >> 8);
        want.c = uint8_t(c.bcOut);
        want.b = uint8_t(c.bcOut >> 8);
        want.f = c.fOut;
        want.pc = codeAt + 2;
        run(codeAt, {0xED, c.op});
        EXPECT_EQ(regs, want);
    }
}

TEST_F(EdTest, CpirWithBcZeroAndNoMatchComparesSixtyFourKilobytes) {
    // Filling all of RAM and ROM with a byte other than A keeps the search from ending early. The
    // code has to be placed afterwards, or the fill would erase it.
    std::memset(ram, 0xFF, sizeof ram);
    std::memset(romImage, 0xFF, sizeof romImage);
    place(codeAt, {0xED, 0xB1});  // neither code byte is 0x00 either
    regs.a = 0x00;
    setHl(0x8000);
    jumpTo(codeAt);
    stepCpu();
    EXPECT_EQ(bc(), 0);
    EXPECT_EQ(hl(), 0x8000);
    EXPECT_EQ(regs.f, flagH | flagN);  // 0x00 - 0xFF: r = 0x01 with a half borrow
}

// ---- block I/O -------------------------------------------------------------------------------

TEST_F(EdTest, InirWithBZeroReadsThePort256Times) {
    portStub.inValue[1] = 0xC3;
    regs.c = 1;
    // B is decremented before it is tested, so 0 stands for 256 transfers, and HL advances by
    // 0x100.
    regs.b = 0;
    regs.f = 0xFF;
    setHl(0x9000);
    run(codeAt, {0xED, 0xB2});
    EXPECT_EQ(portStub.inCount, 256);
    EXPECT_EQ(portStub.lastInPort, 1);
    EXPECT_EQ(hl(), 0x9100);
    EXPECT_EQ(regs.b, 0);
    // Z and N only: B reached 0, and the carry that was set in 0xFF is gone, unlike in the block
    // loads and compares.
    EXPECT_EQ(regs.f, 0x42);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ram[0x1000 + i], 0xC3) << i;
    // The byte just after the block must be untouched, which a 257th transfer would break.
    EXPECT_EQ(ram[0x1100], 0x00);
}

TEST_F(EdTest, BlockInputAndOutputSteps) {
    struct Case {
        const char* what;
        uint8_t op, b, f;
        uint16_t hl;
        uint8_t bOut, fOut;
        uint16_t hlOut;
        int transfers;
    } const cases[] = {
        {"INI with B = 2", 0xA2, 2, 0xFF, 0x9000, 1, 0x02, 0x9001, 1},
        {"INI with B = 1", 0xA2, 1, 0xFF, 0x9000, 0, 0x42, 0x9001, 1},
        {"IND with B = 0", 0xAA, 0, 0x00, 0x9000, 0xFF, 0x02, 0x8FFF, 1},
        {"INIR", 0xB2, 3, 0x01, 0x9000, 0, 0x42, 0x9003, 3},
        {"INDR", 0xBA, 3, 0x01, 0x9002, 0, 0x42, 0x8FFF, 3},
        {"OUTI with B = 1", 0xA3, 1, 0xFF, 0x9000, 0, 0x42, 0x9001, 1},
        {"OUTI with B = 2", 0xA3, 2, 0xFF, 0x9000, 1, 0x02, 0x9001, 1},
        {"OUTD", 0xAB, 2, 0x01, 0x9001, 1, 0x02, 0x9000, 1},
        {"OTIR", 0xB3, 3, 0xFF, 0x9000, 0, 0x42, 0x9003, 3},
        {"OTDR with B = 0", 0xBB, 0, 0xFF, 0x90FF, 0, 0x42, 0x8FFF, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // All 256 bytes are needed by the OTDR row, which walks from 0x90FF down to 0x9000.
        for (int i = 0; i < 256; ++i) ram[0x1000 + i] = uint8_t(i);
        portStub.inValue[0x44] = 0xEE;
        regs.c = 0x44;
        regs.b = c.b;
        regs.f = c.f;
        setHl(c.hl);
        RegisterBlock want = regs;
        want.b = c.bOut;
        want.f = c.fOut;
        want.l = uint8_t(c.hlOut);
        want.h = uint8_t(c.hlOut >> 8);
        want.pc = codeAt + 2;
        run(codeAt, {0xED, c.op});
        EXPECT_EQ(regs, want);
        // In these opcodes bit 0 tells output (A3, AB, B3, BB) from input (A2, AA, B2, BA), and
        // bit 3 means that HL steps down.
        bool output = c.op & 1;
        if (output) {
            // ASSERT rather than EXPECT, because the loop below indexes the log up to this size.
            ASSERT_EQ(portStub.outLog.size(), size_t(c.transfers));
            bool down = c.op & 0x08;
            for (int i = 0; i < c.transfers; ++i) {
                uint16_t from = uint16_t(c.hl + (down ? -i : i));
                // Output leaves RAM alone, so the source bytes can still be read back here as the
                // expected values.
                EXPECT_EQ(portStub.outLog[i], (PortWrite{0x44, ram[from & 0x7FFF]})) << i;
            }
            EXPECT_EQ(portStub.inCount, 0);
        } else {
            EXPECT_EQ(portStub.inCount, c.transfers);
            EXPECT_EQ(portStub.lastInPort, 0x44);
            EXPECT_TRUE(portStub.outLog.empty());
            for (int i = 0; i < c.transfers; ++i) {
                uint16_t to = uint16_t(c.hl + ((c.op & 0x08) ? -i : i));
                EXPECT_EQ(ram[to & 0x7FFF], 0xEE) << i;
            }
        }
    }
}

// OTIR to the paging port: each later source byte is read from the page the previous output
// selected.
TEST_F(EdTest, OtirToThePagingPortTranslatesEachSourceByteAnew) {
    // SetUp selected page 1, so the run reads 3 at 0x4000 there, then 6 at 0x4001 in page 3, then
    // 2 at 0x4002 in page 6. A source pointer kept across the steps would send 0x77 second.
    romImage[1 * 0x4000 + 0] = 3;     // page 1, 0x4000: selects page 3
    romImage[1 * 0x4000 + 1] = 0x77;  // page 1, 0x4001: must not be read
    romImage[3 * 0x4000 + 1] = 6;     // page 3, 0x4001: selects page 6
    romImage[6 * 0x4000 + 2] = 2;     // page 6, 0x4002
    regs.c = 5;
    regs.b = 3;
    setHl(0x4000);
    run(codeAt, {0xED, 0xB3});
    const std::vector<PortWrite> want = {{5, 3}, {5, 6}, {5, 2}};
    EXPECT_EQ(portStub.outLog, want);
    // The last byte sent also takes effect, so the run ends on page 2.
    EXPECT_EQ(romPage, 2);
}

// ---- RETN and RETI ---------------------------------------------------------------------------

TEST_F(EdTest, RetnAndRetiSetIff1AndContinueAtThePoppedAddress) {
    EXPECT_EQ(edTable[0x45], edTable[0x4D]);
    for (uint8_t op : {0x45, 0x4D}) {
        SCOPED_TRACE(int(op));
        SetUp();
        romPage = 4;
        regs.sp = 0xF000;
        regs.interruptByte = 0x04;  // IFF1 clear, mode 2
        // SP 0xF000 is RAM offset 0x7000; the low byte lies first, so 0x67, 0x45 pops as 0x4567.
        ram[0x7000] = 0x67;
        ram[0x7001] = 0x45;
        regs.f = 0xA5;
        // The code runs from RAM and returns into the paged ROM, so the return has to cross from
        // one memory region to another.
        run(0x8100, {0xED, op});
        EXPECT_EQ(regs.pc, 0x4567);
        EXPECT_EQ(regs.sp, 0xF002);
        // Only bit 0 is added to 0x04; mode 2 is kept.
        EXPECT_EQ(regs.interruptByte, 0x05);
        EXPECT_EQ(regs.f, 0xA5);
        // Checking regs.pc alone is not enough, as the core fetches through a host pointer. It
        // must have been translated again for the new address: page 4, offset 0x4567 - 0x4000 =
        // 0x0567.
        EXPECT_EQ(fetchPointer, romImage + 4 * 0x4000 + 0x0567);
    }
}

}  // namespace
