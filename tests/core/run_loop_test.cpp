// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The run loop through runCpu: requests, interrupt acceptance, HALT, EI, the stop and illegal
// opcodes. The host hooks and the port stub stand in for the window thread: they record what
// the loop asked for and post the next request at a chosen point of the run.
#include <utility>

#include "tests/core/cpu_fixture.h"

#include "core/dispatch.h"
#include "core/host_hooks.h"

namespace {

constexpr uint8_t incA = 0x3C, incB = 0x04, nop = 0x00, ei = 0xFB, haltOp = 0x76;
constexpr uint8_t outToZero[] = {0xD3, 0x00};  // OUT (0),A: posts the scripted request
constexpr uint8_t illegal[] = {0xCB, 0x30};    // ends the run with 5

struct Script {
    int repaints = 0;
    int sleeps = 0;
    int32_t wordAtSleep = -1;
    int32_t postOnRepaint = ControlNone;  // posted once, at the next repaint request
    int32_t postOnOut = ControlNone;      // posted at each OUT while outPosts > 0
    int outPosts = 0;
    bool illegalOnOut = false;  // the OUT reports an illegal opcode before it posts
    int spuriousWakes = 0;      // sleeps that return leaving the word as it is
};
Script script;

void recordRepaint() {
    ++script.repaints;
    if (script.postOnRepaint != ControlNone)
        controlWord.exchange(std::exchange(script.postOnRepaint, 0));
}

// The window thread's answer to a halt: replace the word, then resume. The first
// spuriousWakes sleeps return with the word untouched, as a wake-up the host remembered from
// an earlier post does.
void recordSleep() {
    ++script.sleeps;
    script.wordAtSleep = controlWord.load();
    if (script.spuriousWakes > 0) {
        --script.spuriousWakes;
        return;
    }
    controlWord.exchange(ControlStop);
}

void postOnOut(uint8_t, uint8_t) {
    if (script.outPosts == 0) return;
    --script.outPosts;
    if (script.illegalOnOut) illegalOpcode();
    controlWord.exchange(script.postOnOut);
}

class RunLoopTest : public CpuTest {
protected:
    void SetUp() override {
        CpuTest::SetUp();
        script = {};
        savedHooks = runLoopHooks;
        runLoopHooks = {recordRepaint, recordSleep, savedHooks.service};
        portStub.onOut = postOnOut;
        regs.sp = 0xF000;
    }
    void TearDown() override { runLoopHooks = savedHooks; }

    // Places code at PC and runs the loop until it returns.
    static int32_t runFrom(uint16_t address, std::initializer_list<uint8_t> code) {
        place(address, code);
        regs.pc = address;
        return runCpu();
    }

    RunLoopHooks savedHooks{};
};

TEST_F(RunLoopTest, StopRequestEndsBeforeAnyInstruction) {
    controlWord = ControlStop;
    EXPECT_EQ(runFrom(0x8000, {incA}), ControlStop);
    EXPECT_EQ(regs.a, 0);
    EXPECT_EQ(regs.pc, 0x8000);
    EXPECT_EQ(controlWord.load(), ControlNone);
}

TEST_F(RunLoopTest, IllegalOpcodeEndsWithFiveAndPcAfterItsBytes) {
    EXPECT_EQ(runFrom(0x8000, {incA, illegal[0], illegal[1], incA}), ControlIllegalOpcode);
    EXPECT_EQ(regs.a, 1);
    EXPECT_EQ(regs.pc, 0x8003);
}

TEST_F(RunLoopTest, RepaintRequestIsPassedOnAndTheRunGoesOn) {
    controlWord = ControlRepaint;
    EXPECT_EQ(runFrom(0x8000, {incA, illegal[0], illegal[1]}), ControlIllegalOpcode);
    EXPECT_EQ(script.repaints, 1);
    EXPECT_EQ(regs.a, 1);
}

// The loop polls before every pass, even of an instruction that jumps to itself.
TEST_F(RunLoopTest, RequestsReachAJumpToItself) {
    controlWord = ControlRepaint;
    script.postOnRepaint = ControlStop;
    EXPECT_EQ(runFrom(0x8000, {0x18, 0xFE}), ControlStop);  // JR -2
    EXPECT_EQ(regs.pc, 0x8000);
}

TEST_F(RunLoopTest, AcceptedInterruptPushesPcAndKeepsInterruptsEnabled) {
    regs.interruptByte = iff1Bit;
    controlWord = ControlInterrupt;
    place(0x0038, {outToZero[0], outToZero[1], illegal[0], illegal[1]});
    script.postOnOut = ControlInterrupt;  // a second interrupt inside the first handler
    script.outPosts = 1;
    EXPECT_EQ(runFrom(0x1234, {nop}), ControlIllegalOpcode);
    // First acceptance at 0x1234, second after the OUT at 0x003A, then the handler ran on.
    EXPECT_EQ(ram[0x6FFE], 0x34);
    EXPECT_EQ(ram[0x6FFF], 0x12);
    EXPECT_EQ(readWord(0xEFFC), 0x003A);
    EXPECT_EQ(regs.sp, 0xEFFC);
    EXPECT_EQ(regs.pc, 0x003C);
    EXPECT_EQ(regs.interruptByte, iff1Bit);
    EXPECT_EQ(script.repaints, 2);
}

TEST_F(RunLoopTest, InterruptWithInterruptsDisabledOnlyRepaintsAndIsDropped) {
    controlWord = ControlInterrupt;
    EXPECT_EQ(runFrom(0x8000, {ei, incA, illegal[0], illegal[1]}), ControlIllegalOpcode);
    EXPECT_EQ(script.repaints, 1);
    EXPECT_EQ(regs.sp, 0xF000);
    EXPECT_EQ(regs.a, 1);
    EXPECT_EQ(regs.pc, 0x8004);
}

// The request arrives while EI runs (posted at the repaint of the poll before it); it is taken
// at the very next poll, before the instruction after EI.
TEST_F(RunLoopTest, InterruptWaitingWhenEiRunsIsAcceptedBeforeTheNextInstruction) {
    controlWord = ControlRepaint;
    script.postOnRepaint = ControlInterrupt;
    place(0x0038, {illegal[0], illegal[1]});
    EXPECT_EQ(runFrom(0x8000, {ei, incA}), ControlIllegalOpcode);
    EXPECT_EQ(regs.a, 0);
    EXPECT_EQ(readWord(0xEFFE), 0x8001);
    EXPECT_EQ(regs.pc, 0x003A);
}

TEST_F(RunLoopTest, HaltWithInterruptsDisabledDoesNothing) {
    EXPECT_EQ(runFrom(0x8000, {haltOp, incA, illegal[0], illegal[1]}), ControlIllegalOpcode);
    EXPECT_EQ(script.sleeps, 0);
    EXPECT_EQ(regs.a, 1);
}

// HALT asks for the sleep; the loop repaints, re-arms the halt and sleeps; after the wake-up one
// instruction runs before the request that woke it is taken.
TEST_F(RunLoopTest, HaltWithInterruptsEnabledSleepsUntilWoken) {
    regs.interruptByte = iff1Bit;
    EXPECT_EQ(runFrom(0x8000, {haltOp, incA, incA}), ControlStop);
    EXPECT_EQ(script.sleeps, 1);
    EXPECT_EQ(script.wordAtSleep, ControlHalt);
    EXPECT_EQ(script.repaints, 1);
    EXPECT_EQ(regs.a, 1);
    EXPECT_EQ(regs.pc, 0x8002);
}

// A request that arrives while HALT runs (posted at the repaint of the poll before it) is not
// replaced by the halt: it is taken at the next poll instead of sleeping.
TEST_F(RunLoopTest, HaltDoesNotReplaceAWaitingInterrupt) {
    regs.interruptByte = iff1Bit;
    controlWord = ControlRepaint;
    script.postOnRepaint = ControlInterrupt;
    place(0x0038, {illegal[0], illegal[1]});
    EXPECT_EQ(runFrom(0x8000, {haltOp, incA}), ControlIllegalOpcode);
    EXPECT_EQ(script.sleeps, 0);
    EXPECT_EQ(regs.a, 0);
    EXPECT_EQ(readWord(0xEFFE), 0x8001);
}

// A repaint request that meets the halt is taken along with it, and the loop still sleeps:
// waiting when HALT stores the halt (posted at the repaint of the poll just before HALT), or
// posted while the loop re-arms it (at the halt's own repaint request). The illegal opcode
// behind the HALT ends the run should the loop run on instead.
TEST_F(RunLoopTest, ARepaintRequestMeetingTheHaltDoesNotEndIt) {
    struct MeetingCase {
        int32_t wordAtStart;
        int repaints;
    };
    for (MeetingCase c : {MeetingCase{ControlRepaint, 2}, MeetingCase{ControlNone, 1}}) {
        SetUp();
        regs.interruptByte = iff1Bit;
        controlWord = c.wordAtStart;
        script.postOnRepaint = ControlRepaint;
        EXPECT_EQ(runFrom(0x8000, {haltOp, incA, illegal[0], illegal[1]}), ControlStop)
            << c.wordAtStart;
        EXPECT_EQ(script.sleeps, 1) << c.wordAtStart;
        EXPECT_EQ(script.wordAtSleep, ControlHalt) << c.wordAtStart;
        EXPECT_EQ(script.repaints, c.repaints) << c.wordAtStart;
        EXPECT_EQ(regs.a, 1) << c.wordAtStart;
    }
}

// A wake-up that finds the word still at ControlHalt ends no halt: the loop sleeps again.
TEST_F(RunLoopTest, AWakeUpThatLeavesTheHaltInTheWordSleepsAgain) {
    regs.interruptByte = iff1Bit;
    script.spuriousWakes = 2;
    EXPECT_EQ(runFrom(0x8000, {haltOp, incA, illegal[0], illegal[1]}), ControlStop);
    EXPECT_EQ(script.sleeps, 3);
    EXPECT_EQ(script.repaints, 1);
    EXPECT_EQ(regs.a, 1);
    EXPECT_EQ(regs.pc, 0x8002);
}

TEST_F(RunLoopTest, RequestPostedOverAnIllegalOpcodeStillEndsWithFive) {
    for (int32_t request : {ControlRepaint, ControlInterrupt, ControlStop}) {
        SetUp();
        regs.interruptByte = iff1Bit;
        script.illegalOnOut = true;  // the OUT stands for an illegal opcode ...
        script.postOnOut = request;  // ... over which the window thread posts
        script.outPosts = 1;
        place(0x0038, {illegal[0], illegal[1]});  // ends the run should the interrupt be taken
        EXPECT_EQ(runFrom(0x8000, {outToZero[0], outToZero[1], incA, illegal[0], illegal[1]}),
                  ControlIllegalOpcode)
            << request;
        EXPECT_EQ(regs.a, 0) << request;
        EXPECT_EQ(regs.pc, 0x8002) << request;
        EXPECT_EQ(regs.sp, 0xF000) << request;
        EXPECT_EQ(script.sleeps, 0) << request;
    }
}

TEST_F(RunLoopTest, InterruptModeTwoStillAcceptsAtRestartAddress) {
    regs.interruptByte = iff1Bit;
    regs.i = 0x12;
    script.postOnOut = ControlInterrupt;
    script.outPosts = 1;
    place(0x0038, {incB, illegal[0], illegal[1]});
    EXPECT_EQ(runFrom(0x8000, {0xED, 0x5E, outToZero[0], outToZero[1], incA}),
              ControlIllegalOpcode);
    EXPECT_EQ(regs.interruptByte, iff1Bit | 2 << 1);
    EXPECT_EQ(regs.b, 1);
    EXPECT_EQ(regs.a, 0);
    EXPECT_EQ(readWord(0xEFFE), 0x8004);
    EXPECT_EQ(regs.pc, 0x003B);
}

// A second run starts afresh from PC: a previous illegal opcode does not end it.
TEST_F(RunLoopTest, ANewRunStartsFromPc) {
    EXPECT_EQ(runFrom(0x8000, {illegal[0], illegal[1]}), ControlIllegalOpcode);
    EXPECT_EQ(runFrom(0x9000, {incA, illegal[0], illegal[1]}), ControlIllegalOpcode);
    EXPECT_EQ(regs.a, 1);
    EXPECT_EQ(regs.pc, 0x9003);
}

}  // namespace
