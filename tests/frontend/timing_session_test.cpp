// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The hardware timing mode's session between two real threads, with the real processor: the
// deterministic stepping runs exactly the T-states granted and sleeps; the paced loop runs
// what its (here frozen, then advanced) clock makes due and sleeps, and a stop ends either at
// once; halted with interrupts disabled it sleeps and stays stoppable; a change of mode
// restarts the running thread in the other mode; snapshots are served asleep and running, and
// the stepped grant goes on from a restored snapshot's tick. And the held keys: several at once,
// each until its last holder lets go, as the keypad reads them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "core/memory.h"
#include "core/registers.h"
#include "core/run_loop.h"
#include "frontend/input/held_keys.h"
#include "frontend/input/key_table.h"
#include "frontend/input/pc_keyboard.h"
#include "frontend/session/closing.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/machine_service.h"
#include "frontend/session/thread_host.h"
#include "frontend/session/timing_session.h"
#include "hardware/ports.h"
#include "hardware/timing.h"

namespace {

constexpr uint32_t patience = 10000;  // ms; only a broken loop waits this long

constexpr uint8_t busyLoop[] = {0x18, 0xFE};                    // JR $ (12 T-states)
constexpr uint8_t haltForGood[] = {0xF3, 0x76};                 // DI; HALT
constexpr uint8_t haltLoop[] = {0xFB, 0x76, 0x00, 0x18, 0xFB};  // EI; HALT; NOP; JR -5

// The paced loop's clock, moved by the test; its sleep is the halt's, so that the test sees it
// asleep (waitUntilQuiet) and a wake-up (a stop, or the clock moved) ends it.
std::atomic<uint64_t> fakeNow{1000000000};
uint64_t fakeClock() { return fakeNow.load(); }
void fakeSleep(uint64_t) { frontEndHost.sleepEmulation(); }

class TimingSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        installFrontEndHost(threadHost());
        installTimingHost(TimingHost{fakeClock, fakeSleep});
        resetCore();
        resetHardware();
        resetFrontEnd();
        setEmulationSpeed(EmulationSpeed::Calculator);
        setTurboHeld(false);
        setSteppedTiming(false);
        portLatches().port3Latch = 0x0B;
        romPage = 1;
        regs.sp = 0xF000;
    }
    void TearDown() override {
        if (emulationThread) stopEmulation();
        setSteppedTiming(false);
        setTimingMode(TimingMode::KeyEvents);
    }

    void load(const uint8_t* program, size_t size) {
        std::memcpy(ram, program, size);
        regs.pc = 0x8000;
    }
    void start(TimingMode mode) {
        setTimingMode(mode);
        ASSERT_TRUE(startEmulationThread());
        ASSERT_TRUE(waitUntilQuiet(patience)) << "the loop did not come to sleep";
    }
    void stopsAtOnce() {
        EXPECT_TRUE(stopEmulation());
        EXPECT_EQ(runResult.load(), ControlStop);
    }
};

TEST_F(TimingSessionTest, SteppingRunsExactlyTheGrantedTStates) {
    load(busyLoop, sizeof busyLoop);
    setSteppedTiming(true);
    start(TimingMode::Hardware);
    EXPECT_EQ(tStates, 0u) << "nothing granted yet";
    for (uint64_t ticks = 1; ticks <= 3; ++ticks) {
        grantTStates(tickTStates);
        ASSERT_TRUE(waitUntilQuiet(patience));
        EXPECT_GE(tStates, ticks * tickTStates);
        EXPECT_LT(tStates, ticks * tickTStates + 12) << "one instruction past the grant at most";
    }
    stopsAtOnce();
}

TEST_F(TimingSessionTest, PacedLoopRunsWhatTheClockMakesDue) {
    load(busyLoop, sizeof busyLoop);
    start(TimingMode::Hardware);
    EXPECT_EQ(tStates, 0u) << "a frozen clock makes nothing due";
    fakeNow += 10000000;  // 10 ms: 60,000 T-states at 6 MHz
    frontEndHost.wakeEmulation();
    ASSERT_TRUE(waitUntilQuiet(patience));
    EXPECT_GE(tStates, 60000u);
    EXPECT_LT(tStates, 60012u);
    setEmulationSpeed(EmulationSpeed::Quadruple);  // paced afresh from here, four times as fast
    fakeNow += 10000000;
    frontEndHost.wakeEmulation();
    ASSERT_TRUE(waitUntilQuiet(patience));
    const uint64_t before = tStates;
    fakeNow += 10000000;
    frontEndHost.wakeEmulation();
    ASSERT_TRUE(waitUntilQuiet(patience));
    EXPECT_GE(tStates - before, 240000u - 12);
    EXPECT_LT(tStates - before, 240000u + 12);
    stopsAtOnce();
}

TEST_F(TimingSessionTest, HaltedForGoodSleepsAndStaysStoppable) {
    load(haltForGood, sizeof haltForGood);
    setEmulationSpeed(EmulationSpeed::Unlimited);
    start(TimingMode::Hardware);
    EXPECT_TRUE(emulationAsleep());
    stopsAtOnce();
}

TEST_F(TimingSessionTest, AChangeOfModeRestartsTheRunningThread) {
    load(haltLoop, sizeof haltLoop);
    start(TimingMode::KeyEvents);
    ASSERT_TRUE(changeTimingMode(TimingMode::Hardware));
    EXPECT_EQ(timingMode(), TimingMode::Hardware);
    EXPECT_NE(emulationThread, nullptr);
    ASSERT_TRUE(waitUntilQuiet(patience));
    ASSERT_TRUE(changeTimingMode(TimingMode::KeyEvents));
    EXPECT_EQ(timingMode(), TimingMode::KeyEvents);
    ASSERT_TRUE(waitUntilQuiet(patience));
    stopsAtOnce();
}

// Snapshots of the hardware mode through the machine service, in each place its loop may be:
// asleep with its grant spent, asleep halted for good, and running unpaced.
MachineSnapshot& takeNow() {
    static MachineSnapshot snapshot;
    const char* reason = nullptr;
    EXPECT_TRUE(takeMachineSnapshot(snapshot, reason)) << reason;
    return snapshot;
}

void restoreNow(const MachineSnapshot& snapshot) {
    const char* reason = nullptr;
    EXPECT_TRUE(restoreMachineSnapshot(snapshot, reason)) << reason;
}

TEST_F(TimingSessionTest, ASteppedLoopAsleepServesSnapshotsAndItsGrantGoesOnFromThem) {
    load(busyLoop, sizeof busyLoop);
    setSteppedTiming(true);
    start(TimingMode::Hardware);
    grantTStates(tickTStates);
    ASSERT_TRUE(waitUntilQuiet(patience));
    const MachineSnapshot first = takeNow();
    ASSERT_TRUE(first.timed);
    EXPECT_EQ(first.timing.tStates, tStates);
    ASSERT_TRUE(waitUntilQuiet(patience)) << "the loop sleeps again";
    grantTStates(2 * tickTStates);
    ASSERT_TRUE(waitUntilQuiet(patience));
    ASSERT_GE(tStates, 3 * tickTStates);

    restoreNow(first);
    ASSERT_TRUE(waitUntilQuiet(patience));
    EXPECT_EQ(tStates, first.timing.tStates) << "the restore ran nothing";
    grantTStates(tickTStates);
    ASSERT_TRUE(waitUntilQuiet(patience));
    EXPECT_GE(tStates, 2 * tickTStates) << "the next tick's grant from the snapshot's";
    EXPECT_LT(tStates, 2 * tickTStates + 12);
    stopsAtOnce();
}

TEST_F(TimingSessionTest, ALoopHaltedForGoodServesSnapshotsAndStaysAsleep) {
    load(haltForGood, sizeof haltForGood);
    setEmulationSpeed(EmulationSpeed::Unlimited);
    start(TimingMode::Hardware);
    MachineSnapshot halted = takeNow();
    EXPECT_TRUE(halted.halted);
    EXPECT_EQ(halted.state.registerSlot.pc, 0x8002) << "after the HALT";
    ASSERT_TRUE(waitUntilQuiet(patience));
    EXPECT_TRUE(emulationAsleep());

    // Put back as a running machine at a busy loop: it runs, unpaced, until stopped.
    std::memcpy(halted.state.ram + 0x10, busyLoop, sizeof busyLoop);
    halted.state.registerSlot.pc = 0x8010;
    halted.halted = false;
    restoreNow(halted);
    const MachineSnapshot& running = takeNow();
    EXPECT_FALSE(running.halted);
    EXPECT_EQ(running.state.registerSlot.pc, 0x8010);
    stopsAtOnce();
}

TEST_F(TimingSessionTest, AnUnpacedLoopIsTakenBetweenTwoInstructions) {
    load(busyLoop, sizeof busyLoop);
    setEmulationSpeed(EmulationSpeed::Unlimited);
    setTimingMode(TimingMode::Hardware);
    ASSERT_TRUE(startEmulationThread());
    uint64_t last = 0;
    for (int round = 0; round < 200; ++round) {
        const MachineSnapshot& snapshot = takeNow();
        EXPECT_EQ(snapshot.state.registerSlot.pc, 0x8000);
        EXPECT_GE(snapshot.timing.tStates, last) << "the clock runs on";
        EXPECT_LE(snapshot.timing.untilTimerPeriod, timerPeriodTStates);
        last = snapshot.timing.tStates;
        if (round == 100) restoreNow(snapshot);
    }
    stopsAtOnce();
}

// The keypad with every row selected: a held key pulls its column's bit low.
uint8_t keypad() { return heldKeypadValue(0x00); }

uint8_t indexNamed(const char* name) {
    for (uint8_t i = 0; i < keyCount; ++i)
        if (std::strcmp(keyRects[i].name, name) == 0) return i;
    return keyCount;
}

TEST_F(TimingSessionTest, HeldKeysAreReadTogetherUntilTheirLastHolderLetsGo) {
    setTimingMode(TimingMode::Hardware);
    const uint8_t up = indexNamed("up"), second = indexNamed("2nd");
    ASSERT_LT(up, keyCount);
    ASSERT_LT(second, keyCount);
    holdCalculatorKey(up);
    holdCalculatorKey(second);
    holdCalculatorKey(up);  // a second holder: two PC keys, or the mouse and a PC key
    EXPECT_EQ(keypad(), uint8_t(~(0x08 | 0x20))) << "up (code 4) and 2nd (code 54) together";
    letGoOfCalculatorKey(up);
    EXPECT_EQ(calculatorKeyHolders(up), 1);
    EXPECT_EQ(keypad(), uint8_t(~(0x08 | 0x20)));
    letGoOfCalculatorKey(up);
    letGoOfCalculatorKey(up);  // one release too many changes nothing
    EXPECT_EQ(keypad(), uint8_t(~0x20));
    letGoOfAllCalculatorKeys();
    EXPECT_EQ(keypad(), 0xFF);
    EXPECT_EQ(calculatorKeyHolders(second), 0);
}

}  // namespace
