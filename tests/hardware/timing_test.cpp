// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The hardware timing mode on the real ports and core, deterministic: the machine runs by
// T-states only (runMachineFor), so every figure below is exact or, where the timer's phase
// enters, within one.

#include <cstring>
#include <initializer_list>

#include "core/timed_run_loop.h"
#include "hardware/lcd.h"
#include "hardware/timing.h"
#include "tests/hardware/machine_fixture.h"
#include "tests/hardware/timer_count_image.h"

namespace {

class TimingTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        setTimingMode(TimingMode::Hardware);
    }
    void TearDown() override {
        resetHardware();
        onTimerPeriod = nullptr;
        MachineTest::TearDown();
    }

    // Bytes at a Z80 address of ROM page 0 or RAM.
    static void place(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) {
            if (address & 0x8000) ram[address & 0x7FFF] = b;
            else romImage[address] = b;
            address = uint16_t(address + 1);
        }
    }

    // A program at 0x0100 that loops on itself (JR $), interrupts in mode 1, SP 0xF000, and a
    // handler at 0x0038 that only counts in B (INC B; RET): IFF1 stays clear after it.
    static void loopForever(uint8_t port3, bool interruptsEnabled) {
        place(0x0038, {0x04, 0xC9});
        place(0x0100, {0x18, 0xFE});
        regs.pc = 0x0100;
        regs.sp = 0xF000;
        regs.interruptByte = uint8_t(0x02 | (interruptsEnabled ? iff1Bit : 0));
        portOut(3, port3);
    }
};

TEST_F(TimingTest, TheTimerCountsTheInterruptsOfABusyLoopOfKnownLength) {
    std::memcpy(romImage, timerCountImage, timerCountImageSize);
    constexpr uint16_t passes = 60000;
    ram[0] = uint8_t(passes);
    ram[1] = uint8_t(passes >> 8);
    ASSERT_EQ(runMachineFor(10 * cpuClockHz), haltedForGood);

    // The fixture's figures: 90 before the loop, 26 a pass and 21 for the last, 8 after it, 143
    // for each interrupt taken (acceptance and handler).
    constexpr uint64_t busy = 90 + 26 * uint64_t(passes) - 5 + 8;
    const unsigned counted = unsigned(ram[2] | ram[3] << 8);
    EXPECT_EQ(tStates, busy + 143 * uint64_t(counted));
    // Every period that ends while the program runs brings one interrupt.
    const uint64_t expected = (busy + 143 * (busy / timerPeriodTStates)) / timerPeriodTStates;
    EXPECT_NEAR(double(counted), double(expected), 1.0) << "over " << busy << " T-states";
    EXPECT_GE(counted, 50u);
}

// Each row: a program state, how long it runs, what must follow. The loop at 0x0100 is JR $
// (12 T-states a pass); the handler counts in B and returns with interrupts disabled.
TEST_F(TimingTest, TimerInterruptCases) {
    struct Case {
        const char* name;
        uint8_t port3;
        bool interruptsEnabled;
        uint64_t runFor;
        unsigned acceptedExpected;
        bool pendingAfter;
    } cases[] = {
        {"let through and enabled: one, then held off by IFF1", 0x0E, true, 70'000, 1, true},
        {"masked by port 3: ticks lost", 0x0A, true, 200'000, 0, false},
        {"pending under DI, never accepted", 0x0E, false, 200'000, 0, true},
        {"before the first tick", 0x0E, true, 29'000, 0, false},
        {"LCD off changes nothing", 0x06, true, 70'000, 1, true},
    };
    for (const Case& c : cases) {
        resetCore();
        setTimingMode(TimingMode::Hardware);
        loopForever(c.port3, c.interruptsEnabled);
        regs.b = 0;
        ASSERT_EQ(runMachineFor(c.runFor), 0) << c.name;
        EXPECT_EQ(regs.b, c.acceptedExpected) << c.name;
        EXPECT_EQ(timerInterruptPending(), c.pendingAfter) << c.name;
        EXPECT_EQ(portIn(3) & 0x04, c.pendingAfter ? 0x04 : 0) << c.name;
        EXPECT_EQ(portIn(3) & 0x02, c.port3 & 0x08 ? 0x02 : 0) << c.name << ": LCD on";
        EXPECT_FALSE(iff1() && c.acceptedExpected) << c.name << ": acceptance clears IFF1";
    }
}

TEST_F(TimingTest, OnlyAWriteWithBitTwoClearAcknowledgesTheTimer) {
    loopForever(0x0E, false);
    ASSERT_EQ(runMachineFor(30'000), 0);
    ASSERT_TRUE(timerInterruptPending());
    EXPECT_EQ(portIn(3), 0x0E);  // ON not held, timer pending, LCD on
    EXPECT_TRUE(timerInterruptPending()) << "a read leaves it pending";
    portOut(3, 0x0E);
    EXPECT_TRUE(timerInterruptPending()) << "setting bit 2 again leaves it pending";
    portOut(3, 0x0A);
    EXPECT_FALSE(timerInterruptPending());
    EXPECT_EQ(portIn(3), 0x0A);
    // The timer runs on meanwhile: a tick while bit 2 was clear is lost, and setting it again
    // waits for the next tick of the same phase.
    ASSERT_EQ(runMachineFor(30'000), 0);
    EXPECT_FALSE(timerInterruptPending());
    portOut(3, 0x0E);
    const uint64_t nextTick = (tStates / timerPeriodTStates + 1) * timerPeriodTStates;
    ASSERT_EQ(runMachineFor(nextTick - tStates - 12), 0);
    EXPECT_FALSE(timerInterruptPending());
    ASSERT_EQ(runMachineFor(24), 0);
    EXPECT_TRUE(timerInterruptPending());
}

TEST_F(TimingTest, TheTimerHookRunsEveryPeriodWhateverPortThreeHolds) {
    static unsigned periods = 0;
    periods = 0;
    onTimerPeriod = [] { ++periods; };
    loopForever(0x0A, true);
    ASSERT_EQ(runMachineFor(10 * timerPeriodTStates + 5), 0);
    EXPECT_EQ(periods, 10u);
}

// EI takes effect after the next instruction: EI / NOP with a tick pending pushes the address
// after the NOP; EI / HALT halts first and pushes the address after the HALT.
TEST_F(TimingTest, EiTakesEffectAfterTheNextInstruction) {
    for (uint8_t second : {uint8_t(0x00), uint8_t(0x76)}) {
        resetCore();
        setTimingMode(TimingMode::Hardware);
        loopForever(0x0E, false);
        ASSERT_EQ(runMachineFor(30'000), 0);  // pending under DI
        ASSERT_TRUE(timerInterruptPending());
        place(0x0200, {0xFB, second, 0x00});
        regs.pc = 0x0200;
        ASSERT_EQ(runMachineFor(4 + 4 + 13), 0);
        EXPECT_EQ(regs.pc, 0x0038);
        EXPECT_EQ(readWord(regs.sp), 0x0202) << int(second);
        EXPECT_FALSE(iff1());
        EXPECT_FALSE(cpuHalted);
    }
}

// A repeating block instruction is interrupted between passes and resumes after the handler.
TEST_F(TimingTest, AnInterruptComesBetweenTheRepeatsOfLdir) {
    loopForever(0x0E, false);
    ASSERT_EQ(runMachineFor(30'000), 0);
    ASSERT_TRUE(timerInterruptPending());
    place(0x0038, {0xF5, 0x3E, 0x0A, 0xD3, 0x03, 0xF1, 0xFB, 0xC9});  // ack, EI, RET
    place(0x0200, {0xFB, 0xED, 0xB0, 0x76});                          // EI, LDIR, HALT
    regs.pc = 0x0200;
    setHl(0x9000);
    setDe(0xA000);
    setBc(100);
    ram[0x1000] = 0x5A;
    ASSERT_EQ(runMachineFor(4 + 21 + 13), 0);
    EXPECT_EQ(regs.pc, 0x0038);
    EXPECT_EQ(readWord(regs.sp), 0x0201) << "PC still on the LDIR";
    EXPECT_EQ(bc(), 99) << "one pass made before the interrupt";
    EXPECT_EQ(ram[0x2000], 0x5A);
    // The handler returns, LDIR goes on to its end, then HALT with interrupts enabled waits.
    ASSERT_EQ(runMachineFor(10'000), 0);
    EXPECT_EQ(bc(), 0);
    EXPECT_TRUE(cpuHalted);
    EXPECT_EQ(regs.pc, 0x0204);
}

TEST_F(TimingTest, HaltWakesOnTheTimerAndReturnsAfterItself) {
    loopForever(0x0E, true);
    place(0x0038, {0xF5, 0x3E, 0x0A, 0xD3, 0x03, 0x3E, 0x0E, 0xD3, 0x03, 0xF1, 0xFB, 0xC9});
    place(0x0200, {0xFB, 0x76, 0x04, 0x18, 0xFC});  // EI; HALT; INC B; JR to the HALT
    regs.pc = 0x0200;
    regs.b = 0;
    constexpr uint64_t budget = 5 * timerPeriodTStates + 1000;
    ASSERT_EQ(runMachineFor(budget), 0);
    EXPECT_EQ(regs.b, 5) << "one wake-up a period, each back after the HALT";
    EXPECT_TRUE(cpuHalted);
    EXPECT_EQ(regs.pc, 0x0202);
    // The halted time passes in cycles of 4, up to the budget's end.
    EXPECT_GE(tStates, budget);
    EXPECT_LT(tStates, budget + 4);
}

// The automatic power-off: LCD off, only ON let through, EI / HALT. The timer's ticks are lost;
// ON wakes the processor at the next tick after the press, and the LCD comes back on.
TEST_F(TimingTest, OnWakesAPoweredOffCalculator) {
    loopForever(0x01, true);
    place(0x0038, {0x3E, 0x0A, 0xD3, 0x03, 0xC9});  // LD A,0Ah; OUT (3),A; RET
    place(0x0200, {0xFB, 0x76, 0x18, 0xFE});        // EI; HALT; JR $
    regs.pc = 0x0200;
    ASSERT_EQ(runMachineFor(20 * timerPeriodTStates), 0);
    EXPECT_TRUE(cpuHalted);
    EXPECT_FALSE(lcdEnabled());
    setOnKeyHeld(true);
    ASSERT_EQ(runMachineFor(timerPeriodTStates + 100), 0);
    EXPECT_FALSE(cpuHalted);
    EXPECT_TRUE(lcdEnabled());
    EXPECT_EQ(regs.pc, 0x0202) << "back after the HALT";
    EXPECT_FALSE(onInterruptPending()) << "the write with bit 0 clear acknowledged it";
}

TEST_F(TimingTest, HaltWithInterruptsDisabledHaltsForGood) {
    place(0x0200, {0xF3, 0x76});
    loopForever(0x0F, false);
    regs.pc = 0x0200;
    setOnKeyHeld(true);
    EXPECT_EQ(runMachineFor(1'000'000), haltedForGood);
    EXPECT_LT(tStates, 100u);
    EXPECT_EQ(runMachineFor(1'000'000), haltedForGood) << "and stays so";
    EXPECT_EQ(regs.pc, 0x0202);
}

TEST_F(TimingTest, TheOnKeyRaisesItsInterruptWhenBitZeroLetsItThrough) {
    struct Case {
        uint8_t port3;
        bool pending;
        uint8_t readHeld;
    } cases[] = {
        {0x09, true, 0x03},   // LCD on, ON let through: held and pending read 0x03
        {0x08, false, 0x02},  // masked: the press is lost
        {0x01, true, 0x01},   // LCD off
    };
    for (const Case& c : cases) {
        resetCore();
        setTimingMode(TimingMode::Hardware);
        loopForever(c.port3, false);
        setOnKeyHeld(true);
        ASSERT_EQ(runMachineFor(timerPeriodTStates), 0);
        EXPECT_EQ(onInterruptPending(), c.pending) << int(c.port3);
        EXPECT_EQ(portIn(3), c.readHeld) << int(c.port3);
        setOnKeyHeld(false);
        EXPECT_EQ(portIn(3) & 0x08, 0x08);
        EXPECT_EQ(onInterruptPending(), c.pending) << "release leaves it pending";
        portOut(3, uint8_t(c.port3 & ~1));
        EXPECT_FALSE(onInterruptPending());
        ASSERT_EQ(runMachineFor(timerPeriodTStates), 0);
        portOut(3, c.port3);
        EXPECT_FALSE(onInterruptPending()) << "one press, one interrupt";
    }
    // Through the key code as well; accepted with interrupts enabled.
    resetCore();
    setTimingMode(TimingMode::Hardware);
    loopForever(0x09, true);
    regs.b = 0;
    setKeyHeld(onKeyCode, true);
    ASSERT_EQ(runMachineFor(timerPeriodTStates + 100), 0);
    EXPECT_EQ(regs.b, 1);
    EXPECT_EQ(portIn(3), 0x03);
}

TEST_F(TimingTest, TheColdStartHoldsOnWithoutAnInterrupt) {
    coldStart = true;
    onPressCount = 0;
    portOut(3, 0x0B);
    for (int32_t k = 0; k < coldStartOnReads; ++k) ASSERT_EQ(portIn(3) & 0x08, 0) << k;
    EXPECT_EQ(portIn(3), 0x0A);
    loopForever(0x0B, true);
    ASSERT_EQ(runMachineFor(3 * timerPeriodTStates), 0);
    EXPECT_FALSE(onInterruptPending());
}

TEST_F(TimingTest, TheKeypadReadsEveryHeldKeyOfTheSelectedRows) {
    struct Case {
        std::initializer_list<int32_t> keys;
        uint8_t rowMask, value;
    } cases[] = {
        {{}, 0x00, 0xFF},
        {{54, 4}, 0x00, 0xD7},  // 2nd (row 6, bit 5) and up (row 0, bit 3)
        {{54, 4}, 0xBF, 0xDF},  // row 6 alone selected: 2nd
        {{54, 4}, 0xFE, 0xF7},  // row 0 alone selected: up
        {{54, 4}, 0x80, 0xD7},  // bit 7 stands for no row
        {{9, 10}, 0xFD, 0xFC},  // two keys of one row
        {{9, 17}, 0xF9, 0xFE},  // one column in two rows
        {{41}, 0x00, 0xFF},     // ON is not in the matrix
        {{0, 57, -1}, 0x00, 0xFF},
    };
    for (const Case& c : cases) {
        releaseAllKeys();
        for (int32_t k : c.keys) setKeyHeld(k, true);
        portOut(1, c.rowMask);
        EXPECT_EQ(portIn(1), c.value) << int(c.rowMask);
    }
    setKeyHeld(54, true);
    setKeyHeld(4, true);
    setKeyHeld(54, false);
    portOut(1, 0x00);
    EXPECT_EQ(portIn(1), 0xF7) << "a released key lets its bit go";
    pressedKey = 9;
    EXPECT_EQ(portIn(1), 0xF7) << "the key-events mode's key plays no part";
}

// A tap, however short, is seen by the keypad for minimumHoldPeriods timer periods from the
// first period after its press; a key held longer is let go at its release; a press while the
// keyboard is lost (releaseAllKeys) is seen all the same, and a new state forgets the taps.
TEST_F(TimingTest, EveryPressIsSeenForItsMinimumHold) {
    loopForever(0x00, false);
    portOut(1, 0x00);
    const auto periods = [](uint32_t n) { ASSERT_EQ(runMachineFor(n * timerPeriodTStates), 0); };
    const auto upSeen = [] { return (portIn(1) & 0x08) == 0; };

    setKeyHeld(4, true);  // up, tapped between two periods
    setKeyHeld(4, false);
    EXPECT_FALSE(upSeen()) << "no period has taken it yet";
    periods(1);
    int seen = 0;
    for (int period = 0; period < 2 * minimumHoldPeriods; ++period) {
        seen += upSeen();
        periods(1);
    }
    EXPECT_EQ(seen, minimumHoldPeriods);
    EXPECT_FALSE(upSeen());

    setKeyHeld(4, true);  // held for longer than the minimum: let go at the release
    periods(3 * minimumHoldPeriods);
    EXPECT_TRUE(upSeen());
    setKeyHeld(4, false);
    EXPECT_FALSE(upSeen());

    setKeyHeld(4, true);  // tapped twice in one period: one hold
    setKeyHeld(4, false);
    setKeyHeld(4, true);
    setKeyHeld(4, false);
    periods(minimumHoldPeriods);
    EXPECT_TRUE(upSeen());
    periods(1);
    EXPECT_FALSE(upSeen());

    setKeyHeld(9, true);  // ENTER pressed, then the keyboard lost before a period
    releaseAllKeys();
    periods(1);
    EXPECT_EQ(portIn(1), 0xFE) << "ENTER alone";
    restartTiming();
    EXPECT_EQ(portIn(1), 0xFF) << "a new state forgets the tap";
    setKeyHeld(9, true);
    setKeyHeld(9, false);
    restartTiming();
    periods(1);
    EXPECT_EQ(portIn(1), 0xFF) << "nor is a press before it taken";
}

TEST_F(TimingTest, PortZeroSelectsTheLcdMemory) {
    struct Case {
        uint8_t port0;
        uint16_t base;
    } cases[] = {{0x3C, 0xFC00}, {0x7C, 0xFC00}, {0x00, 0xC000}, {0x3F, 0xFF00}, {0xC1, 0xC100}};
    for (uint32_t i = 0; i < ramSize; ++i) ram[i] = uint8_t(i >> 8);
    portOut(3, 0x0B);
    EXPECT_EQ(lcdBaseAddress(), 0xFC00) << "before any write";
    uint8_t picture[lcdBytes];
    for (const Case& c : cases) {
        portOut(0, c.port0);
        EXPECT_EQ(lcdBaseAddress(), c.base) << int(c.port0);
        copyLcdPicture(picture);
        for (uint32_t i = 0; i < lcdBytes; i += 256)
            EXPECT_EQ(picture[i], uint8_t(((c.base + i) & 0x7FFF) >> 8))
                << int(c.port0) << " " << i;
    }
    portOut(3, 0x03);
    copyLcdPicture(picture);
    EXPECT_EQ(picture[0], 0) << "LCD off: blank";
    setTimingMode(TimingMode::KeyEvents);
    EXPECT_EQ(lcdBaseAddress(), 0xFC00) << "the key-events mode ignores port 0";
}

TEST_F(TimingTest, ContrastIsPortTwosLowFiveBits) {
    for (uint8_t v : {uint8_t(0), uint8_t(16), uint8_t(31), uint8_t(0x3F), uint8_t(0xE5)}) {
        portOut(2, v);
        EXPECT_EQ(lcdContrast(), v & 0x1F);
    }
}

// A loaded or reset state starts the timer afresh: nothing pending, no halt.
TEST_F(TimingTest, ALoadedStateStartsTheTimerAfresh) {
    loopForever(0x0E, false);
    ASSERT_EQ(runMachineFor(30'000), 0);
    ASSERT_TRUE(timerInterruptPending());
    coldResetMachine();
    EXPECT_FALSE(timerInterruptPending());
    EXPECT_EQ(timingMode(), TimingMode::Hardware) << "the mode is the user's choice";
}

// The key-events mode keeps its own port 3: a pending tick of the hardware mode never shows.
TEST_F(TimingTest, TheKeyEventsModeKeepsItsPortThree) {
    setTimingMode(TimingMode::KeyEvents);
    portOut(3, 0x0E);
    EXPECT_EQ(portIn(3), 0x0A);
    pressedKey = onKeyCode;
    EXPECT_EQ(portIn(3), 0x01);
    pressedKey = 0;
}

}  // namespace
