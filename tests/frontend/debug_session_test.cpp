// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The debugger's session between two real threads, with the real processor running a loop in
// RAM: pauses and commands cross only through the session's protocol (frontend/debug_session.h),
// which ThreadSanitizer checks in CI. What must hold: a pause comes, the registers and memory
// read and written while paused are the processor's, a breakpoint and a step stop where they
// should, the LCD's repaint requests and saved states are served while paused, closing the debugger
// runs runCpu again, and the close's stop ends a paused thread by itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "core/control_word.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "debugger/breakpoints.h"
#include "frontend/debugging/debug_session.h"
#include "frontend/session/closing.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/machine_service.h"
#include "frontend/session/thread_host.h"
#include "hardware/ports.h"

namespace {

// 8000: INC HL; INC DE; JR 8000 (never halts)
constexpr uint8_t busyLoop[] = {0x23, 0x13, 0x18, 0xFC};
constexpr auto patience = std::chrono::seconds(10);

std::atomic<int> pauses{0};
void countPause() { pauses.fetch_add(1); }

bool waitPaused() {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!emulationPaused())
        if (std::chrono::steady_clock::now() > deadline) return false;
    return true;
}

class DebugSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        installFrontEndHost(threadHost());
        resetCore();
        resetHardware();
        resetFrontEnd();
        resetDebugSession();
        clearBreakpoints();
        std::memcpy(ram, busyLoop, sizeof busyLoop);
        romPage = 1;
        regs.pc = 0x8000;
        regs.sp = 0xF000;
        installDebugSession(countPause);
        ASSERT_TRUE(startEmulationThread());
    }
    void TearDown() override {
        if (emulationThread) stopEmulation();
        clearBreakpoints();
        resetDebugSession();
    }
};

TEST_F(DebugSessionTest, PausesStepsBreaksAndEndsByTheClosesStop) {
    openDebugger();
    pauseEmulation();
    ASSERT_TRUE(waitPaused());
    EXPECT_EQ(lastStop().reason, StopReason::Paused);
    EXPECT_TRUE(regs.pc >= 0x8000 && regs.pc < 0x8004) << regs.pc;

    // Edits while paused reach the processor: HL set, then one step from INC HL.
    regs.pc = 0x8000;
    setHl(0x1234);
    ASSERT_TRUE(sendCommand(SessionCommand::StepInto));
    ASSERT_TRUE(waitPaused());
    EXPECT_EQ(lastStop().reason, StopReason::Step);
    EXPECT_EQ(regs.pc, 0x8001);
    EXPECT_EQ(hl(), 0x1235);

    // A breakpoint set while paused stops the run that follows.
    std::string error;
    ASSERT_TRUE(addExecutionBreakpoint(0x8002, -1, 0, error));
    const uint16_t de0 = de();
    ASSERT_TRUE(sendCommand(SessionCommand::Continue));
    ASSERT_TRUE(waitPaused());
    EXPECT_EQ(lastStop().reason, StopReason::Breakpoint);
    EXPECT_EQ(regs.pc, 0x8002);
    EXPECT_EQ(de(), uint16_t(de0 + 1));

    // The timer's repaint requests are served while paused; interrupts wait.
    const uint64_t repaints = repaintRequests();
    for (int k = 0; k < 3 && repaintRequests() == repaints; ++k) {
        onTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(repaintRequests(), repaints);
    EXPECT_TRUE(emulationPaused());

    // The close's stop ends the paused thread by itself.
    EXPECT_TRUE(stopEmulation());
    EXPECT_EQ(runResult.load(), ControlStop);
}

// Two stops that the thread took as one, the second stored after the pause began: the command
// that follows runs its first instruction instead of pausing again at once.
TEST_F(DebugSessionTest, AStopAlreadyMetDoesNotCutTheNextCommand) {
    openDebugger();
    pauseEmulation();
    ASSERT_TRUE(waitPaused());
    regs.pc = 0x8000;
    controlWord.store(ControlStop);  // the late store, without a wake-up of its own
    ASSERT_TRUE(sendCommand(SessionCommand::StepInto));
    ASSERT_TRUE(waitPaused());
    EXPECT_EQ(lastStop().reason, StopReason::Step);
    EXPECT_EQ(regs.pc, 0x8001);

    // A pause asked for after a command is given still comes.
    ASSERT_TRUE(sendCommand(SessionCommand::Continue));
    pauseEmulation();
    ASSERT_TRUE(waitPaused());
    EXPECT_EQ(lastStop().reason, StopReason::Paused);
}

// Saved states while paused (frontend/session/machine_service.h): taken and put in place by the
// paused thread, which stays paused; the run that follows starts from the state put in place.
TEST_F(DebugSessionTest, SavedStatesAreTakenAndLoadedWhilePaused) {
    openDebugger();
    pauseEmulation();
    ASSERT_TRUE(waitPaused());
    regs.pc = 0x8000;
    setHl(0x1111);
    static MachineSnapshot snapshot;
    const char* reason = nullptr;
    ASSERT_TRUE(takeMachineSnapshot(snapshot, reason)) << reason;
    EXPECT_EQ(snapshot.state.registerSlot.pc, 0x8000);
    EXPECT_TRUE(emulationPaused());

    setHl(0x2222);
    snapshot.state.ram[0x100] = 0x5A;  // 8100
    ASSERT_TRUE(restoreMachineSnapshot(snapshot, reason)) << reason;
    EXPECT_TRUE(emulationPaused()) << "the load leaves the pause as it was";
    EXPECT_EQ(hl(), 0x1111);
    EXPECT_EQ(ram[0x100], 0x5A);

    ASSERT_TRUE(sendCommand(SessionCommand::StepInto));
    ASSERT_TRUE(waitPaused());
    EXPECT_EQ(regs.pc, 0x8001);
    EXPECT_EQ(hl(), 0x1112) << "the step ran on the state put in place";
    EXPECT_TRUE(stopEmulation());
}

TEST_F(DebugSessionTest, ClosingTheDebuggerRunsOnAndAPauseStillComes) {
    openDebugger();
    pauseEmulation();
    ASSERT_TRUE(waitPaused());
    closeDebugger();  // runs on, under runCpu
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (emulationPaused()) ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    EXPECT_FALSE(debuggerIsOpen());
    pauseEmulation();
    ASSERT_TRUE(waitPaused());
    EXPECT_TRUE(sendCommand(SessionCommand::Continue));
    EXPECT_TRUE(stopEmulation());
    EXPECT_EQ(runResult.load(), ControlStop);
}

// The save's stop, which keeps a thread that does not end, ends the debugger's thread as the
// close's stop does: paused, and running with the debugger open.
TEST_F(DebugSessionTest, TheSavesStopEndsTheThreadPausedOrRunning) {
    openDebugger();
    pauseEmulation();
    ASSERT_TRUE(waitPaused());
    EXPECT_TRUE(stopEmulationKeepingIt());
    EXPECT_EQ(runResult.load(), ControlStop);

    ASSERT_TRUE(startEmulationThread());
    openDebugger();
    EXPECT_TRUE(stopEmulationKeepingIt());
    EXPECT_EQ(runResult.load(), ControlStop);
}

// Pauses, steps, continues and loop changes in random order and timing, with the window
// thread reading and writing the machine whenever it is paused.
TEST_F(DebugSessionTest, HundredsOfRoundsKeepTheProtocol) {
    std::minstd_rand random(19);
    openDebugger();
    for (int round = 0; round < 300; ++round) {
        switch (random() % 5) {
        case 0: openDebugger(); break;
        case 1: closeDebugger(); break;
        default: break;
        }
        pauseEmulation();
        ASSERT_TRUE(waitPaused()) << "round " << round;
        ASSERT_TRUE(regs.pc >= 0x8000 && regs.pc < 0x8004) << regs.pc;
        regs.b = uint8_t(round);  // a write the processor must see whole
        writeByte(0x9000, uint8_t(round));
        const auto command = random() % 3 ? SessionCommand::Continue : SessionCommand::StepOver;
        ASSERT_TRUE(sendCommand(command));
        if (random() % 2) std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    }
    pauseEmulation();
    ASSERT_TRUE(waitPaused());
    EXPECT_EQ(ram[0x1000], uint8_t(299));
    EXPECT_TRUE(stopEmulation());
}

}  // namespace
