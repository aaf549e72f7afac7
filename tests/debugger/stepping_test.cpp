// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Stepping, breakpoints and watches on the fixture stepping.asm (ROM page 0), each a case of
// one table: where the run starts, what is set, the goal, and where it stops with what in the
// registers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/control_word.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "debugger/breakpoints.h"
#include "debugger/debug_loop.h"
#include "debugger/symbols.h"
#include "stepping_image.h"
#include "stepping_symbols.h"
#include "tests/core/port_stub.h"
#include "tests/test_names.h"

namespace {

// Runs each row of a table as its own test: the fixture resets the machine and loads the ROM
// image, the test body runs to an optional first label, sets the row's breakpoints or watches,
// starts the run with its goal and compares the stop reason, PC and registers. Places are named by
// label and looked up in the symbol table, so the rows hold no code addresses. CPU, RAM, ports,
// control word and breakpoints are global state, so each test prepares them before it runs. Two
// plain tests at the end cover what takes several runs: pausing and resuming, and breakpoints tied
// to a ROM page.
SymbolTable fixtureSymbols() {
    std::vector<std::string> errors;
    return parseSymbols(
        std::string(reinterpret_cast<const char*>(steppingSymbols), steppingSymbolsSize), errors);
}

// The table is parsed once, on the first call. An unknown label fails the test without ending it,
// and 0 is returned.
uint16_t at(const char* name) {
    static const SymbolTable table = fixtureSymbols();
    uint16_t value = 0;
    EXPECT_TRUE(findSymbol(table, name, value)) << name;
    return value;
}

// OUT (10h) posts an interrupt request, as the timer would between two instructions.
void postInterruptOnPort10(uint8_t port, uint8_t) {
    // The exchange replaces the whole control word rather than adding to it. In the interrupt
    // breakpoint row the stack then holds sub2 + 2, the address the handler returns to.
    if (port == 0x10) controlWord.exchange(ControlInterrupt);
}

// The callbacks are plain function pointers, so a row's lambdas cannot capture anything and work
// on the global state alone. The set callback runs after the runFirst leg, so what it sets cannot
// stop that leg.
struct StepCase {
    const char* name;
    const char* start;     // PC (with SP 0xFFF0 and the registers as the run there sets them)
    const char* runFirst;  // a label to run to first, or nullptr
    void (*set)();         // breakpoints and watches
    Goal goal;
    const char* target;  // RunTo's label
    StopReason reason;
    const char* stopsAt;
    void (*check)();  // registers and memory at the stop
};

// Stands in for an empty callback, because the test calls set and check without testing for null.
void none() {}

// SP shows the call depth: it starts at FFF0 and each CALL or PUSH takes two bytes, so one CALL
// gives FFEE. After the nested call returns, FFEC means two words are still stacked.
const StepCase stepCases[] = {
    {"step into an LD", "main", nullptr, none, Goal::StepInto, nullptr, StopReason::Step, "setA",
     [] { EXPECT_EQ(regs.sp, 0xFFF0); }},
    {"step into a CALL enters it", "callSub1", nullptr, none, Goal::StepInto, nullptr,
     StopReason::Step, "sub1", [] { EXPECT_EQ(regs.sp, 0xFFEE); }},
    {"step over a CALL", "callSub1", nullptr, none, Goal::StepOver, nullptr, StopReason::Step,
     "after1",
     [] {
         // SP is back at its starting value, so the return address pushed by the CALL has been
         // popped again.
         EXPECT_EQ(regs.a, 0);
         EXPECT_EQ(regs.sp, 0xFFF0);
     }},
    {"step over DJNZ runs the loop out", "main", "loopEnd", none, Goal::StepOver, nullptr,
     StopReason::Step, "afterLoop",
     [] {
         // A gains one per pass: it is 3 at the third arrival at the loop, with B at 1, so the end
         // of that pass leaves A at 4 and B at 0.
         EXPECT_EQ(regs.b, 0);
         EXPECT_EQ(regs.a, 4);
     }},
    {"step over LDIR runs every pass", "main", "block", none, Goal::StepOver, nullptr,
     StopReason::Step, "afterBlock",
     [] {
         // LDIR ends with BC at 0 and HL one past the last byte read, here 8103.
         EXPECT_EQ(bc(), 0);
         EXPECT_EQ(hl(), 0x8104);
     }},
    {"step over RST", "main", "afterBlock", none, Goal::StepOver, nullptr, StopReason::Step,
     "afterRestart", [] { EXPECT_EQ(regs.c, 1); }},
    {"step out of a nested call", "main", "inner", none, Goal::StepOut, nullptr, StopReason::Step,
     "afterInner", [] { EXPECT_EQ(regs.sp, 0xFFEC); }},
    {"step out past a PUSH and a POP", "main", "callInner", none, Goal::StepOut, nullptr,
     StopReason::Step, "afterOuter", [] { EXPECT_EQ(regs.sp, 0xFFF0); }},
    {"run to an address", "main", nullptr, none, Goal::RunTo, "store", StopReason::Step, "store",
     [] { EXPECT_EQ(regs.c, 1); }},
    {"a breakpoint stops a run", "main", nullptr,
     [] {
         // The error text is not looked at: a refused breakpoint would show up as a stop in the
         // wrong place. With a hit count of 0 the first arrival stops the run.
         std::string e;
         addExecutionBreakpoint(at("sub1"), -1, 0, e);
     },
     Goal::Continue, nullptr, StopReason::Breakpoint, "sub1", [] { EXPECT_EQ(regs.a, 1); }},
    {"a breakpoint stops a step over", "callSub1", nullptr,
     [] {
         // The step starts on the CALL, and the breakpoint inside the subroutine must win over the
         // step's own end at after1.
         std::string e;
         addExecutionBreakpoint(at("sub1"), -1, 0, e);
     },
     Goal::StepOver, nullptr, StopReason::Breakpoint, "sub1", none},
    {"a hit count stops at the third arrival", "main", nullptr,
     [] {
         // A count of 3 lets two arrivals pass. B is 3, 2 and then 1 at the top of the loop, hence
         // the 1 expected below.
         std::string e;
         addExecutionBreakpoint(at("loop"), -1, 3, e);
     },
     Goal::Continue, nullptr, StopReason::Breakpoint, "loop",
     [] {
         EXPECT_EQ(regs.b, 1);
         EXPECT_EQ(regs.a, 3);
     }},
    {"a write watch stops after the store", "main", nullptr,
     [] {
         // Both ends of the range count, so this watches one byte. RAM begins at 8000, which makes
         // address 8300 ram[0x0300] in the check.
         std::string e;
         addMemoryWatch(0x8300, 0x8300, WatchKind::Write, e);
     },
     Goal::Continue, nullptr, StopReason::MemoryWrite, "load",
     [] { EXPECT_EQ(ram[0x0300], regs.a); }},
    {"a read watch on a range", "main", nullptr,
     [] {
         std::string e;
         addMemoryWatch(0x8301, 0x83FF, WatchKind::Read, e);
     },
     Goal::Continue, nullptr, StopReason::MemoryRead, "portOut", none},
    {"a write watch sees the stack", "main", "callSub1",
     [] {
         // With SP at FFF0, the CALL writes its return address to FFEF and FFEE. The stop comes
         // once the CALL is complete, with PC already at sub1.
         std::string e;
         addMemoryWatch(0xFFEE, 0xFFEF, WatchKind::Write, e);
     },
     Goal::Continue, nullptr, StopReason::MemoryWrite, "sub1", none},
    {"a block move's write", "main", nullptr,
     [] {
         // The expected stop is after the LDIR with BC at 0, not between two of its passes.
         std::string e;
         addMemoryWatch(0x8202, 0x8202, WatchKind::Write, e);
     },
     Goal::Continue, nullptr, StopReason::MemoryWrite, "afterBlock", [] { EXPECT_EQ(bc(), 0); }},
    {"a port write watch", "main", nullptr, [] { addPortWatch(5, WatchKind::Write); },
     Goal::Continue, nullptr, StopReason::PortWrite, "portIn", none},
    {"a port read watch", "main", nullptr, [] { addPortWatch(3, WatchKind::Read); }, Goal::Continue,
     nullptr, StopReason::PortRead, "callOuter", [] { EXPECT_EQ(regs.a, 0x3C); }},
    {"an illegal opcode stops at it", "main", nullptr, none, Goal::Continue, nullptr,
     StopReason::IllegalOpcode, "bad", [] { EXPECT_EQ(controlWord.load(), ControlNone); }},
    {"an interrupt inside a step over is run through", "main", "callSub2", none, Goal::StepOver,
     nullptr, StopReason::Step, "afterSub2",
     [] {
         // SP at FFF0 shows that both return addresses, the interrupt's and the CALL's, have been
         // popped before the step ends.
         EXPECT_EQ(ram[0x0400], 0x55);
         EXPECT_EQ(regs.sp, 0xFFF0);
     }},
    {"the interrupt breakpoint", "main", nullptr, [] { breakpoints.onInterrupt = true; },
     Goal::Continue, nullptr, StopReason::Interrupt, "interrupt",
     [] { EXPECT_EQ(readWord(regs.sp), at("sub2") + 2); }},
};

class Stepping : public ::testing::TestWithParam<StepCase> {
protected:
    // The stub is cleared before its input value and callback are filled in; the other order would
    // wipe them. The 3C on port 3 is what the port read row expects in A.
    void SetUp() override {
        resetCore();
        romPage = 1;
        portStub = {};
        portStub.inValue[3] = 0x3C;
        portStub.onOut = postInterruptOnPort10;
        clearBreakpoints();
        std::memcpy(romImage, steppingImage, steppingImageSize);
    }
    // Breakpoints are global and would otherwise stay set for the tests that follow.
    void TearDown() override { clearBreakpoints(); }
};

TEST_P(Stepping, StopsWhereExpected) {
    const StepCase& c = GetParam();
    regs.pc = at(c.start);
    regs.sp = 0xFFF0;
    // A run to a label reports Step when it arrives. The checks are fatal because the rest of the
    // row means nothing from another starting point.
    if (c.runFirst) {
        DebugStop first = runDebug(Goal::RunTo, at(c.runFirst));
        ASSERT_EQ(first.reason, StopReason::Step);
        ASSERT_EQ(regs.pc, at(c.runFirst));
    }
    c.set();
    // Goals without a label get 0 as their target.
    DebugStop stop = runDebug(c.goal, c.target ? at(c.target) : 0);
    EXPECT_EQ(int(stop.reason), int(c.reason));
    EXPECT_EQ(stop.pc, at(c.stopsAt));
    EXPECT_EQ(regs.pc, at(c.stopsAt));
    c.check();
}

// The row names contain spaces, which gtest does not allow in test names, so caseName builds the
// name from the index and the text.
INSTANTIATE_TEST_SUITE_P(Fixture, Stepping, ::testing::ValuesIn(stepCases),
                         [](const auto& test) { return caseName(test.index, test.param.name); });

TEST(SteppingRequests, AStopRequestPausesAndContinuingFromABreakpointRunsOn) {
    resetCore();
    clearBreakpoints();
    portStub = {};
    std::memcpy(romImage, steppingImage, steppingImageSize);
    regs.pc = at("main");
    // The request is posted before the run starts, so PC must still be at main when it pauses.
    controlWord.exchange(ControlStop);
    DebugStop stop = runDebug(Goal::Continue);
    EXPECT_EQ(stop.reason, StopReason::Paused);
    EXPECT_EQ(regs.pc, at("main"));

    std::string error;
    ASSERT_TRUE(addExecutionBreakpoint(at("loop"), -1, 0, error));
    EXPECT_EQ(runDebug(Goal::Continue).reason, StopReason::Breakpoint);
    EXPECT_EQ(regs.b, 3);
    // The run starts on the breakpoint it last stopped at and must leave it first. B falling from
    // 3 to 2 proves that one pass of the loop was run.
    EXPECT_EQ(runDebug(Goal::Continue).reason, StopReason::Breakpoint);
    EXPECT_EQ(regs.b, 2);
    // A start with checkFirst stops at once on a breakpoint under PC.
    EXPECT_EQ(runDebug(Goal::Continue, 0, true).reason, StopReason::Breakpoint);
    EXPECT_EQ(regs.b, 2);
    clearBreakpoints();
}

TEST(SteppingRequests, APageBreakpointStopsOnlyWithItsPageMapped) {
    resetCore();
    clearBreakpoints();
    portStub = {};
    // JP 4000h on page 0; at 4000h, page 1 holds a JP 4000h loop's twin ending in ED 77,
    // page 2 holds ED 77 at once.
    const uint8_t jump[] = {0xC3, 0x00, 0x40};
    // Addresses from 0000 show page 0 whichever page romPage selects, so this jump serves both
    // runs.
    std::memcpy(romImage, jump, sizeof jump);
    const uint8_t page1[] = {0x00, 0xED, 0x77};
    std::memcpy(romImage + romPageSize, page1, sizeof page1);
    std::string error;
    ASSERT_TRUE(addExecutionBreakpoint(0x4000, 2, 0, error));
    romPage = 1;
    regs.pc = 0;
    // With page 1 mapped, the breakpoint for page 2 is passed over: the NOP at 4000 runs and ED 77
    // at 4001 stops the run.
    EXPECT_EQ(runDebug(Goal::Continue).reason, StopReason::IllegalOpcode);
    EXPECT_EQ(regs.pc, 0x4001);
    romPage = 2;
    // Page 2 gets the same bytes as page 1, so the mapped page alone decides between the two
    // outcomes.
    std::memcpy(romImage + 2 * romPageSize, page1, sizeof page1);
    regs.pc = 0;
    EXPECT_EQ(runDebug(Goal::Continue).reason, StopReason::Breakpoint);
    EXPECT_EQ(regs.pc, 0x4000);
    clearBreakpoints();
}

}  // namespace
