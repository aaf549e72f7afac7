// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Snapshots taken and put back between two real threads with the real processor
// (frontend/session/machine_service.h): a loop that halts and counts its interrupts, and a loop
// that never halts. What must hold: a snapshot of a sleeping loop leaves it asleep at its HALT
// and loses no interrupt; a snapshot of a running loop is taken between two instructions; a
// restore replaces the machine while the thread runs or sleeps, and the thread then halts or
// runs on as the snapshot says; the rewind history goes back to the very moment of a step;
// nothing is taken while the link cable is attached. CI runs these under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "core/memory.h"
#include "core/registers.h"
#include "core/run_loop.h"
#include "frontend/session/closing.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/machine_service.h"
#include "frontend/session/rewind_history.h"
#include "frontend/session/thread_host.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"

namespace {

constexpr uint16_t counterAddress = 0x9000;  // interrupts handled, 16 bits
constexpr uint16_t markAddress = 0x9100;     // written by no program: the tests' own mark
constexpr uint32_t patience = 10000;         // ms; only a broken protocol waits this long

// 8000: EI; LD B,16; DJNZ $; HALT; JR 8000 (the HALT at 8005)
constexpr uint8_t haltingLoop[] = {0xFB, 0x06, 0x10, 0x10, 0xFE, 0x76, 0x18, 0xF8};
constexpr uint16_t afterHalt = 0x8006;
// 8000: EI; INC A; INC A; JR 8001: never halts; the boundaries are 8000 (before the first
// poll) to 8003 (and
// those of the handler)
constexpr uint8_t busyLoop[] = {0xFB, 0x3C, 0x3C, 0x18, 0xFC};

// 0038: PUSH HL; LD HL,(counter); INC HL; LD (counter),HL; POP HL; EI; RET
constexpr uint8_t handler[] = {0xE5, 0x2A, 0x00, 0x90, 0x23, 0x22, 0x00, 0x90, 0xE1, 0xFB, 0xC9};

class MachineServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        installFrontEndHost(threadHost());
        resetCore();
        resetHardware();
        resetMachineFiles();
        resetFrontEnd();
        clearRewindHistory();
        std::memcpy(romImage + 0x38, handler, sizeof handler);
        portLatches().port3Latch = 0x0B;
        romPage = 1;
        regs.pc = 0x8000;
        regs.sp = 0xF000;
    }
    void TearDown() override {
        if (emulationThread) stopEmulation();
        detachLinkCable();
        enableRewindHistory(false);
        clearRewindHistory();
    }

    static void place(const uint8_t* code, size_t n) { std::memcpy(ram, code, n); }

    static uint16_t counterOf(const MachineSnapshot& s) {
        return uint16_t(s.state.ram[counterAddress & 0x7FFF] |
                        s.state.ram[(counterAddress + 1) & 0x7FFF] << 8);
    }

    static void expectAsleep() {
        ASSERT_TRUE(waitUntilQuiet(patience));
        ASSERT_EQ(runResult.load(), 0) << "the run loop ended";
        ASSERT_TRUE(emulationAsleep());
        ASSERT_EQ(controlWord.load(), ControlHalt);
    }

    static MachineSnapshot& take() {
        static MachineSnapshot snapshot;
        const char* reason = nullptr;
        EXPECT_TRUE(takeMachineSnapshot(snapshot, reason)) << reason;
        return snapshot;
    }

    static void restore(const MachineSnapshot& snapshot) {
        const char* reason = nullptr;
        ASSERT_TRUE(restoreMachineSnapshot(snapshot, reason)) << reason;
    }
};

TEST_F(MachineServiceTest, ASleepingLoopStaysAsleepAndLosesNoInterrupt) {
    place(haltingLoop, sizeof haltingLoop);
    ASSERT_TRUE(startEmulationThread());
    for (uint16_t round = 0; round < 300; ++round) {
        expectAsleep();
        if (HasFatalFailure()) return;
        const MachineSnapshot& snapshot = take();
        EXPECT_TRUE(snapshot.halted);
        EXPECT_EQ(snapshot.state.registerSlot.pc, afterHalt);
        EXPECT_EQ(counterOf(snapshot), round);
        expectAsleep();
        if (HasFatalFailure()) return;
        postRequest(ControlInterrupt);
    }
    expectAsleep();
    ASSERT_TRUE(stopEmulation());
    EXPECT_EQ(ram[counterAddress & 0x7FFF] | ram[(counterAddress + 1) & 0x7FFF] << 8, 300);
}

TEST_F(MachineServiceTest, ARunningLoopIsTakenBetweenTwoInstructions) {
    place(busyLoop, sizeof busyLoop);
    ASSERT_TRUE(startEmulationThread());
    for (int round = 0; round < 300; ++round) {
        const MachineSnapshot& snapshot = take();
        EXPECT_FALSE(snapshot.halted);
        const uint16_t pc = snapshot.state.registerSlot.pc;
        const bool inLoop = pc >= 0x8000 && pc <= 0x8003;
        const bool inHandler = pc >= 0x0038 && pc < 0x0038 + sizeof handler;
        EXPECT_TRUE(inLoop || inHandler) << "PC " << pc;
        if (round % 3 == 0) postRequest(ControlInterrupt);
    }
    EXPECT_EQ(runResult.load(), 0);
    EXPECT_TRUE(stopEmulation());
}

TEST_F(MachineServiceTest, ARestoreReplacesTheMachineAndItHaltsOrRunsAsTheSnapshotSays) {
    // A sleeping snapshot of the halting loop, with a mark of its own.
    place(haltingLoop, sizeof haltingLoop);
    ram[markAddress & 0x7FFF] = 0x5A;
    ASSERT_TRUE(startEmulationThread());
    expectAsleep();
    const MachineSnapshot asleep = take();
    ASSERT_TRUE(stopEmulation());

    // The busy loop runs; the sleeping snapshot put in place puts it to sleep at the HALT.
    resetCore();
    std::memcpy(romImage + 0x38, handler, sizeof handler);
    place(busyLoop, sizeof busyLoop);
    regs.pc = 0x8000;
    regs.sp = 0xF000;
    ASSERT_TRUE(startEmulationThread());
    const MachineSnapshot running = take();
    for (int round = 0; round < 50; ++round) {
        restore(asleep);
        expectAsleep();
        if (HasFatalFailure()) return;
        EXPECT_EQ(regs.pc, afterHalt);
        EXPECT_EQ(ram[markAddress & 0x7FFF], 0x5A);
        postRequest(ControlInterrupt);  // one pass of the halting loop, and asleep again
        expectAsleep();
        if (HasFatalFailure()) return;
        EXPECT_EQ(ram[counterAddress & 0x7FFF], 1);

        // The running snapshot put into the sleeping thread: it runs on, never halting.
        restore(running);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_FALSE(emulationAsleep());
        const MachineSnapshot& now = take();
        EXPECT_FALSE(now.halted);
        EXPECT_EQ(now.state.ram[markAddress & 0x7FFF], 0);
    }
    EXPECT_TRUE(stopEmulation());
}

TEST_F(MachineServiceTest, RewindingGoesBackToTheMomentOfAStep) {
    place(haltingLoop, sizeof haltingLoop);
    enableRewindHistory(true);
    ASSERT_TRUE(startEmulationThread());
    std::minstd_rand random(20);
    uint16_t counts[40];
    for (int step = 0; step < 40; ++step) {
        expectAsleep();
        if (HasFatalFailure()) return;
        counts[step] =
            uint16_t(ram[counterAddress & 0x7FFF] | ram[(counterAddress + 1) & 0x7FFF] << 8);
        recordRewindStep();
        for (unsigned k = random() % 3; k > 0; --k) {
            expectAsleep();
            if (HasFatalFailure()) return;
            postRequest(ControlInterrupt);
        }
    }
    expectAsleep();
    EXPECT_EQ(rewindStepsHeld(), 40u);
    const char* reason = nullptr;
    for (uint32_t back : {3u, 10u, 1u}) {
        const uint32_t newest = rewindStepsHeld() - 1;
        ASSERT_TRUE(rewindSteps(back, true, reason)) << reason;
        expectAsleep();
        if (HasFatalFailure()) return;
        EXPECT_EQ(take().state.ram[counterAddress & 0x7FFF], uint8_t(counts[newest - back]));
        EXPECT_EQ(rewindStepsHeld(), newest - back + 1);
    }
    EXPECT_FALSE(rewindSteps(rewindStepsHeld(), true, reason)) << "beyond the oldest step";
    EXPECT_TRUE(stopEmulation());
}

TEST_F(MachineServiceTest, NothingIsTakenWhileTheLinkCableIsAttached) {
    static const LinkCableEnd end{[](uint8_t) {}, [](uint8_t) -> uint8_t { return 0; }};
    place(haltingLoop, sizeof haltingLoop);
    ASSERT_TRUE(startEmulationThread());
    expectAsleep();
    const MachineSnapshot before = take();
    attachLinkCable(&end);
    MachineSnapshot snapshot{};
    const char* reason = nullptr;
    EXPECT_FALSE(takeMachineSnapshot(snapshot, reason));
    EXPECT_STREQ(reason, linkBusyReason);
    EXPECT_FALSE(restoreMachineSnapshot(before, reason));
    EXPECT_STREQ(reason, linkBusyReason);
    expectAsleep();
    detachLinkCable();
    EXPECT_TRUE(stopEmulation());
}

// After an illegal opcode has ended the run, a snapshot put in place runs on a new thread: asleep
// at its HALT as taken, and the interrupts it then handles counted from its own count.
TEST_F(MachineServiceTest, AfterAnIllegalOpcodeASnapshotRunsOnANewThread) {
    place(haltingLoop, sizeof haltingLoop);
    ram[markAddress & 0x7FFF] = 0x5A;
    ASSERT_TRUE(startEmulationThread());
    expectAsleep();
    postRequest(ControlInterrupt);
    expectAsleep();
    const MachineSnapshot asleep = take();
    ASSERT_TRUE(stopEmulation());

    constexpr uint8_t illegal[] = {0xED, 0x77};
    place(illegal, sizeof illegal);
    regs.pc = 0x8000;
    ram[markAddress & 0x7FFF] = 0;
    ASSERT_TRUE(startEmulationThread());
    ASSERT_TRUE(waitUntilQuiet(patience));
    ASSERT_EQ(runResult.load(), ControlIllegalOpcode);
    ASSERT_TRUE(restartWithSnapshot(asleep));
    expectAsleep();
    if (HasFatalFailure()) return;
    EXPECT_EQ(regs.pc, afterHalt);
    EXPECT_EQ(ram[markAddress & 0x7FFF], 0x5A);
    postRequest(ControlInterrupt);
    expectAsleep();
    EXPECT_EQ(ram[counterAddress & 0x7FFF], 2);
    EXPECT_FALSE(restartWithSnapshot(asleep)) << "not while a thread runs";
    EXPECT_TRUE(stopEmulation());
}

TEST_F(MachineServiceTest, WithoutAThreadTheWindowThreadDoesTheJob) {
    place(haltingLoop, sizeof haltingLoop);
    ram[markAddress & 0x7FFF] = 0x77;
    const MachineSnapshot snapshot = take();
    EXPECT_FALSE(snapshot.halted);
    ram[markAddress & 0x7FFF] = 0;
    restore(snapshot);
    EXPECT_EQ(ram[markAddress & 0x7FFF], 0x77);
}

}  // namespace
