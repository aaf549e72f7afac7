// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Jumps, calls, returns and restarts: taken and untaken forms, the stack, and where the next
// instruction is fetched from afterwards.
#include "tests/core/cpu_fixture.h"

#include "core/alu.h"

namespace {

using JumpsTest = CpuTest;

constexpr uint8_t incB = 0x04, incC = 0x0C, incD = 0x14;

// The flag that condition code cc tests, and whether it must be set for cc to hold.
constexpr uint8_t conditionFlag[8] = {flagZ, flagZ, flagC, flagC, flagPV, flagPV, flagS, flagS};

// F values for which cc holds or fails, once with every other flag clear and once with every
// other flag set, so that only the tested flag can decide.
std::array<uint8_t, 2> flagsFor(unsigned cc, bool holds) {
    uint8_t mask = conditionFlag[cc];
    bool set = (cc & 1) == holds;
    uint8_t tested = set ? mask : 0;
    return {tested, uint8_t(tested | (0xFF & ~mask))};
}

TEST_F(JumpsTest, ConditionalFormsTakenAndNotTaken) {
    for (unsigned cc = 0; cc < 8; ++cc)
        for (bool holds : {true, false})
            for (uint8_t f : flagsFor(cc, holds)) {
                auto context = [&] {
                    return ::testing::Message() << "cc " << cc << " F " << std::hex << int(f);
                };
                // JP cc,0x9234 at 0x8000.
                SetUp();
                regs.f = f;
                run(0x8000, {uint8_t(0xC2 | cc << 3), 0x34, 0x92});
                EXPECT_EQ(regs.pc, holds ? 0x9234 : 0x8003) << "JP " << context();
                EXPECT_EQ(regs.f, f);

                // CALL cc,0x9234 at 0x8000 with SP = 0xF000.
                SetUp();
                regs.f = f;
                regs.sp = 0xF000;
                run(0x8000, {uint8_t(0xC4 | cc << 3), 0x34, 0x92});
                EXPECT_EQ(regs.pc, holds ? 0x9234 : 0x8003) << "CALL " << context();
                EXPECT_EQ(regs.sp, holds ? 0xEFFE : 0xF000) << "CALL " << context();
                EXPECT_EQ(ram[0x6FFE], holds ? 0x03 : 0x00) << "CALL " << context();
                EXPECT_EQ(ram[0x6FFF], holds ? 0x80 : 0x00) << "CALL " << context();
                EXPECT_EQ(regs.f, f);

                // RET cc at 0x8000 with 0x9234 on the stack.
                SetUp();
                regs.f = f;
                regs.sp = 0xEFFE;
                writeWord(0xEFFE, 0x9234);
                run(0x8000, {uint8_t(0xC0 | cc << 3)});
                EXPECT_EQ(regs.pc, holds ? 0x9234 : 0x8001) << "RET " << context();
                EXPECT_EQ(regs.sp, holds ? 0xF000 : 0xEFFE) << "RET " << context();
                EXPECT_EQ(regs.f, f);

                // JR cc,+0x10 at 0x8000 (NZ, Z, NC, C only).
                if (cc >= 4) continue;
                SetUp();
                regs.f = f;
                run(0x8000, {uint8_t(0x20 | cc << 3), 0x10});
                EXPECT_EQ(regs.pc, holds ? 0x8012 : 0x8002) << "JR " << context();
                EXPECT_EQ(regs.f, f);
            }
}

TEST_F(JumpsTest, UnconditionalForms) {
    struct Case {
        const char* what;
        uint16_t at;
        std::initializer_list<uint8_t> code;
        uint16_t hl, wantPc, wantSp;
    } cases[] = {
        {"JP nn", 0x8000, {0xC3, 0x21, 0x43}, 0, 0x4321, 0xF000},
        {"JP (HL)", 0x8000, {0xE9}, 0x5678, 0x5678, 0xF000},
        {"JR back to itself", 0x8000, {0x18, 0xFE}, 0, 0x8000, 0xF000},
        {"JR forward", 0x8000, {0x18, 0x7F}, 0, 0x8081, 0xF000},
        {"JR wraps below zero", 0x0000, {0x18, 0x80}, 0, 0xFF82, 0xF000},
        {"JR wraps above 0xFFFF", 0xFFF0, {0x18, 0x20}, 0, 0x0012, 0xF000},
        {"CALL nn", 0x8000, {0xCD, 0x00, 0x20}, 0, 0x2000, 0xEFFE},
        {"RET", 0x8000, {0xC9}, 0, 0xA55A, 0xF002},
    };
    for (const Case& c : cases) {
        SetUp();
        regs.f = 0xA5;
        regs.sp = 0xF000;
        writeWord(0xF000, 0xA55A);
        setHl(c.hl);
        run(c.at, c.code);
        EXPECT_EQ(regs.pc, c.wantPc) << c.what;
        EXPECT_EQ(regs.sp, c.wantSp) << c.what;
        EXPECT_EQ(regs.f, 0xA5) << c.what;
    }
}

TEST_F(JumpsTest, CallPushesTheAddressAfterItsOperand) {
    regs.sp = 0xF000;
    run(0x1234, {0xCD, 0x00, 0x20});  // CALL 0x2000
    EXPECT_EQ(ram[0x6FFE], 0x37);
    EXPECT_EQ(ram[0x6FFF], 0x12);
    EXPECT_EQ(regs.sp, 0xEFFE);
    EXPECT_EQ(regs.pc, 0x2000);
}

TEST_F(JumpsTest, DecrementAndJumpWhileNotZero) {
    struct Case {
        uint8_t b, wantB;
        uint16_t wantPc;
    } cases[] = {{1, 0, 0x8002}, {0, 0xFF, 0x7FF2}, {2, 1, 0x7FF2}};
    for (const Case& c : cases) {
        regs.b = c.b;
        regs.f = 0x5A;
        run(0x8000, {0x10, 0xF0});  // DJNZ -16
        EXPECT_EQ(regs.b, c.wantB);
        EXPECT_EQ(regs.pc, c.wantPc) << "B = " << int(c.b);
        EXPECT_EQ(regs.f, 0x5A);
    }
}

TEST_F(JumpsTest, RestartsPushAndContinueInPageZero) {
    for (unsigned y = 0; y < 8; ++y) {
        SetUp();
        romPage = 3;
        regs.sp = 0xF000;
        uint16_t target = uint16_t(y * 8);
        romImage[target] = incB;
        romImage[3 * 0x4000 + target] = incC;
        place(0x4567, {uint8_t(0xC7 | y << 3)});
        jumpTo(0x4567);
        stepCpu();
        EXPECT_EQ(regs.pc, target);
        EXPECT_EQ(regs.sp, 0xEFFE);
        EXPECT_EQ(readWord(0xEFFE), 0x4568);
        stepCpu();
        EXPECT_EQ(regs.b, 1) << "RST " << target;
        EXPECT_EQ(regs.c, 0) << "RST " << target;
    }
}

TEST_F(JumpsTest, ReturnThroughAStackInRom) {
    romPage = 2;
    regs.sp = 0x4000;
    romImage[0x8000] = 0x34;
    romImage[0x8001] = 0x92;
    run(0x8000, {0xC9});
    EXPECT_EQ(regs.pc, 0x9234);
    EXPECT_EQ(regs.sp, 0x4002);
}

// Each form ends just before 0x4000 and does not jump: the forms that call jumpTo fetch the
// next opcode from the selected page, RET cc runs on sequentially into page 1.
TEST_F(JumpsTest, UntakenFormsReDeriveTheFetchPosition) {
    struct Case {
        const char* what;
        uint16_t at;
        std::initializer_list<uint8_t> code;
        uint8_t b;
        bool fromSelectedPage;
    } cases[] = {
        {"JP NZ,nn", 0x3FFD, {0xC2, 0x00, 0x00}, 0, true},
        {"CALL NZ,nn", 0x3FFD, {0xC4, 0x00, 0x00}, 0, true},
        {"JR NZ,d", 0x3FFE, {0x20, 0x00}, 0, true},
        {"DJNZ d with B = 1", 0x3FFE, {0x10, 0x00}, 1, true},
        {"RET NZ", 0x3FFF, {0xC0}, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        romPage = 4;
        regs.f = flagZ;
        regs.b = c.b;
        regs.sp = 0xF000;
        romImage[1 * 0x4000] = incD;
        romImage[4 * 0x4000] = incC;
        run(c.at, c.code, 2);
        EXPECT_EQ(regs.pc, 0x4001) << c.what;
        EXPECT_EQ(regs.sp, 0xF000) << c.what;
        EXPECT_EQ(regs.c, c.fromSelectedPage ? 1 : 0) << c.what;
        EXPECT_EQ(regs.d, c.fromSelectedPage ? 0 : 1) << c.what;
    }
}

TEST_F(JumpsTest, ReturnAfterPagingExecutesFromTheNewPage) {
    regs.a = 6;
    regs.sp = 0xEFFE;
    writeWord(0xEFFE, 0x4100);
    romImage[1 * 0x4000 + 0x100] = incC;
    romImage[6 * 0x4000 + 0x100] = incB;
    run(0x8000,
        {0xD3, 0x05,  // OUT (5),A
         0xC9},       // RET
        3);
    EXPECT_EQ(regs.b, 1);
    EXPECT_EQ(regs.c, 0);
}

TEST_F(JumpsTest, JumpThroughHlUsesTheMap) {
    romPage = 5;
    romImage[5 * 0x4000 + 0x123] = incB;
    setHl(0x4123);
    run(0x8000, {0xE9}, 2);
    EXPECT_EQ(regs.b, 1);
    EXPECT_EQ(regs.pc, 0x4124);
}

}  // namespace
