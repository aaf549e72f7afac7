// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The counting run loops' own rules (their T-states are compared with libz80ex in
// tests/core_reference/t_states_test.cpp): runCpuFor ends when the budget is spent, on a stop
// and on an illegal opcode as runCpu does, counting an accepted interrupt request; runTimedCpuFor
// takes the interrupt line under the Z80 manual's rules and reads the control word's interrupt
// requests as repaints.
#include "tests/core/cpu_fixture.h"

#include "core/t_states.h"
#include "core/timed_run_loop.h"

namespace {

class CountingRunLoopTest : public CpuTest {
protected:
    void SetUp() override {
        CpuTest::SetUp();
        regs.sp = 0xF000;
        interruptLine = false;
    }
    void TearDown() override { interruptLine = false; }

    static void at(uint16_t address, std::initializer_list<uint8_t> code) {
        place(address, code);
        regs.pc = address;
    }
};

TEST_F(CountingRunLoopTest, TheBudgetEndsTheRunAfterTheInstructionThatSpendsIt) {
    struct Case {
        uint64_t budget, spent;
    } cases[] = {{1, 12}, {12, 12}, {13, 24}, {100, 108}, {0, 0}};
    for (const Case& c : cases) {
        resetCore();
        at(0x8000, {0x18, 0xFE});  // JR $: 12 a pass
        EXPECT_EQ(runCpuFor(c.budget), 0);
        EXPECT_EQ(tStates, c.spent) << c.budget;
        EXPECT_EQ(regs.pc, 0x8000);
        resetCore();
        at(0x8000, {0x18, 0xFE});
        EXPECT_EQ(runTimedCpuFor(c.budget), 0);
        EXPECT_EQ(tStates, c.spent) << c.budget << " (timed)";
    }
}

TEST_F(CountingRunLoopTest, StopsAndIllegalOpcodesEndTheRunAsInRunCpu) {
    at(0x8000, {0x18, 0xFE});
    controlWord = ControlStop;
    EXPECT_EQ(runCpuFor(1000), ControlStop);
    EXPECT_EQ(tStates, 0u);
    controlWord = ControlStop;
    EXPECT_EQ(runTimedCpuFor(1000), ControlStop);
    at(0x8000, {0x00, 0xED, 0x00});
    EXPECT_EQ(runCpuFor(1000), ControlIllegalOpcode);
    EXPECT_EQ(regs.pc, 0x8003);
    EXPECT_EQ(tStates, 4u);
    at(0x8000, {0x00, 0xED, 0x00});
    EXPECT_EQ(runTimedCpuFor(1000), ControlIllegalOpcode);
    EXPECT_EQ(tStates, 8u);
}

// runCpuFor takes an interrupt request as runCpu does (IFF1 kept) and counts its acceptance.
TEST_F(CountingRunLoopTest, AnAcceptedInterruptRequestCountsThirteen) {
    at(0x8000, {0x18, 0xFE});
    place(0x0038, {0x18, 0xFE});
    regs.interruptByte = iff1Bit;
    controlWord = ControlInterrupt;
    EXPECT_EQ(runCpuFor(1), 0);
    EXPECT_EQ(tStates, interruptAcceptanceTStates + 12u);
    EXPECT_EQ(regs.pc, 0x0038);
    EXPECT_TRUE(iff1());
}

// The interrupt line under the manual's rules: acceptance clears IFF1 and continues at 0x0038
// in every mode; a request in the control word is no interrupt there.
TEST_F(CountingRunLoopTest, TheTimedLoopAcceptsTheLineOnlyWithIff1) {
    for (uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        resetCore();
        regs.sp = 0xF000;
        at(0x8000, {0x18, 0xFE});
        place(0x0038, {0x18, 0xFE});
        regs.interruptByte = uint8_t(iff1Bit | mode << 1);
        interruptLine = true;
        EXPECT_EQ(runTimedCpuFor(100), 0);
        EXPECT_EQ(regs.pc, 0x0038);
        EXPECT_FALSE(iff1());
        EXPECT_EQ(readWord(regs.sp), 0x8000);
        EXPECT_EQ(regs.sp, 0xEFFE) << "accepted once";
    }
    interruptLine = false;
    resetCore();
    regs.sp = 0xF000;
    at(0x8000, {0x18, 0xFE});
    regs.interruptByte = iff1Bit;
    controlWord = ControlInterrupt;
    EXPECT_EQ(runTimedCpuFor(100), 0);
    EXPECT_EQ(regs.pc, 0x8000);
    EXPECT_EQ(regs.sp, 0xF000);
    EXPECT_EQ(controlWord.load(), ControlNone);
}

// RETI and RETN return without touching IFF1 under the manual's rules (IFF2 equals IFF1 here);
// runCpuFor keeps runCpu's RETI, which sets it.
TEST_F(CountingRunLoopTest, RetiLeavesIff1UnderTheTimedLoop) {
    for (uint8_t second : {uint8_t(0x4D), uint8_t(0x45)}) {
        resetCore();
        regs.sp = 0xF000;
        pushWord(0x9000);
        place(0x9000, {0x18, 0xFE});
        at(0x8000, {0xED, second});
        EXPECT_EQ(runTimedCpuFor(14), 0);
        EXPECT_EQ(regs.pc, 0x9000);
        EXPECT_FALSE(iff1());
        resetCore();
        regs.sp = 0xF000;
        pushWord(0x9000);
        at(0x8000, {0xED, second});
        EXPECT_EQ(runCpuFor(14), 0);
        EXPECT_TRUE(iff1());
    }
}

// A halt under the manual's rules never reaches the control word: the key-event halt sleeps
// in the host, this one passes its cycles or ends the run for good.
TEST_F(CountingRunLoopTest, TheTimedHaltPassesItsCyclesWithoutTheControlWord) {
    at(0x8000, {0xFB, 0x76});  // EI; HALT
    EXPECT_EQ(runTimedCpuFor(1001), 0);
    EXPECT_TRUE(cpuHalted);
    EXPECT_EQ(tStates, 1004u);
    EXPECT_EQ(controlWord.load(), ControlNone);
    regs.interruptByte = 0;
    EXPECT_EQ(runTimedCpuFor(1000), haltedForGood);
    EXPECT_EQ(tStates, 1004u);
    clearTimedCpuState();
    EXPECT_FALSE(cpuHalted);
}

}  // namespace
