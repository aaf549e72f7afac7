// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The control protocol between two real threads, with the real processor running a small
// program: a main loop in RAM that enables interrupts, counts down a little and halts, and an
// interrupt handler at 0x0038 that counts the interrupts in RAM and, when armed, runs into an
// illegal opcode after a given number of them.
//
// The window thread (the test) posts interrupts only while the loop sleeps on its halt, so
// every one of them must be accepted; it posts repaints and stops both while the loop sleeps
// and while it runs, and restarts the emulation thread after each stop. What must hold: the
// loop always comes back to its halt, no interrupt posted during the sleep is lost, every stop
// ends the loop by itself, and the illegal opcode ends it with 5 and exactly one close request.
//
// The narrowest moments of the halt are hit on purpose: the host's services are wrapped so that
// the emulation thread can stop at the repaint request it makes just after taking ControlHalt
// (before it re-arms the halt) or just before it goes to sleep, and wait there while the window
// thread posts an interrupt.
//
// A second program counts its passes behind HALT (an INC DE after each of its two HALTs): with
// the timer's ticks racing the halts, it must never run past one without an interrupt.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "core/control_word.h"
#include "core/memory.h"
#include "core/registers.h"
#include "core/run_loop.h"
#include "frontend/input/key_table.h"
#include "frontend/input/key_tracker.h"
#include "frontend/session/close_decision.h"
#include "frontend/session/closing.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/thread_host.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"
#include "tests/test_names.h"

namespace {

constexpr uint16_t counterAddress = 0x9000;    // interrupts handled, 16 bits
constexpr uint16_t countdownAddress = 0x9002;  // interrupts left before the illegal opcode; 0 off
constexpr uint16_t illegalEnd = 0x0050;        // PC after the illegal DD 00 at 0x004E
constexpr uint32_t patience = 10000;           // ms; only a broken protocol waits this long

// loop: EI; LD B,16; DJNZ $; HALT; JR loop
constexpr uint8_t mainLoop[] = {0xFB, 0x06, 0x10, 0x10, 0xFE, 0x76, 0x18, 0xF8};

// 0038: DI; PUSH AF; PUSH HL; LD HL,(counter); INC HL; LD (counter),HL
//       LD A,(countdown); OR A; JR Z,done; DEC A; LD (countdown),A; JR NZ,done; DB DD,00
// done: POP HL; POP AF; EI; RET
constexpr uint8_t handler[] = {0xF3, 0xF5, 0xE5, 0x2A, 0x00, 0x90, 0x23, 0x22, 0x00, 0x90,
                               0x3A, 0x02, 0x90, 0xB7, 0x28, 0x08, 0x3D, 0x32, 0x02, 0x90,
                               0x20, 0x02, 0xDD, 0x00, 0xE1, 0xF1, 0xFB, 0xC9};
static_assert(0x38 + sizeof handler == 0x54);

// The emulation thread's side of an injection: announce the moment, wait for the post.
std::atomic<int> repaintsUntilInjection{0};  // the n-th repaint request from now; 0 none
std::atomic<bool> injectAtSleep{false};
enum InjectionState { Idle, Waiting, Posted };
std::atomic<int> injection{Idle};
FrontEndHost baseHost;

void injectionPoint() {
    injection = Waiting;
    while (injection.load() != Posted) std::this_thread::yield();
    injection = Idle;
}

FrontEndHost injectingHost() {
    baseHost = threadHost();
    FrontEndHost host = baseHost;
    host.requestRepaint = [] {
        baseHost.requestRepaint();
        if (repaintsUntilInjection.load() > 0 && repaintsUntilInjection.fetch_sub(1) == 1)
            injectionPoint();
    };
    host.sleepEmulation = [] {
        if (injectAtSleep.exchange(false)) injectionPoint();
        baseHost.sleepEmulation();
    };
    return host;
}

// The window thread's side: act once the emulation thread waits at the moment (false when it
// did not get there within the patience).
template <typename Action>
bool atInjection(Action action) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience);
    while (injection.load() != Waiting) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    action();
    injection = Posted;
    return true;
}

void postInterruptAtInjection() {
    ASSERT_TRUE(atInjection([] { postRequest(ControlInterrupt); })) << "no injection point";
}

class ThreadProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        installFrontEndHost(injectingHost());
        repaintsUntilInjection = 0;
        injectAtSleep = false;
        resetCore();
        resetHardware();
        resetMachineFiles();
        resetFrontEnd();
        std::memcpy(romImage + 0x38, handler, sizeof handler);
        std::memcpy(ram, mainLoop, sizeof mainLoop);
        portLatches().port3Latch = 0x0B;  // LCD on, so that key presses are delivered by the timer
        romPage = 1;
        regs.pc = 0x8000;
        regs.sp = 0xF000;
    }
    void TearDown() override {
        if (emulationThread) stopEmulation();
    }

    // Only while no emulation thread runs.
    static uint16_t counter() {
        return uint16_t(ram[counterAddress & 0x7FFF] | ram[(counterAddress + 1) & 0x7FFF] << 8);
    }

    static void start() { ASSERT_TRUE(startEmulationThread()); }

    // The loop sleeps on its halt with the word at ControlHalt.
    static void expectAsleep() {
        ASSERT_TRUE(waitUntilQuiet(patience));
        ASSERT_EQ(runResult.load(), 0) << "the run loop ended";
        ASSERT_TRUE(emulationAsleep());
        ASSERT_EQ(controlWord.load(), ControlHalt);
    }

    // Until the run loop has taken the interrupt request (it then is accepted: IFF1 is set).
    static void waitUntilTaken() {
        while (controlWord.load() == ControlInterrupt) {
        }
    }
};

TEST_F(ThreadProtocolTest, StoppingASleepingThreadEndsItByItself) {
    start();
    expectAsleep();
    EXPECT_TRUE(stopEmulation());
    EXPECT_EQ(runResult.load(), ControlStop);
    EXPECT_EQ(emulationThread, nullptr);
    EXPECT_EQ(regs.pc, 0x8000);  // the JR after the halt ran after the wake-up
}

TEST_F(ThreadProtocolTest, StoppingAThreadThatHasEndedReportsTrue) {
    ram[0] = 0xDD;  // DD 00: illegal at once
    ram[1] = 0x00;
    uint32_t closes = closeRequests();
    start();
    ASSERT_TRUE(waitUntilQuiet(patience));
    EXPECT_EQ(runResult.load(), ControlIllegalOpcode);
    EXPECT_TRUE(stopEmulation());
    EXPECT_EQ(closeRequests(), closes + 1);
    EXPECT_EQ(regs.pc, 0x8002);
}

TEST_F(ThreadProtocolTest, ThousandsOfRoundsLoseNoInterruptAndEveryStopEnds) {
    std::minstd_rand random(85);
    const uint8_t enter = findKeyByName("ENTER");
    const KeyBounds& b = keyRects[enter].bounds;
    uint32_t expected = 0;
    uint32_t rounds = 0;
    for (int run = 0; run < 1000; ++run) {
        start();
        for (int round = 0; round < 20; ++round, ++rounds) {
            expectAsleep();
            if (HasFatalFailure()) return;
            switch (random() % 7) {
            case 0:  // an interrupt request into the sleep
                postRequest(ControlInterrupt);
                ++expected;
                break;
            case 1:  // a key through the tracker and the timer
                keyTracker.press(b.left + 1, b.top + 1);
                keyTracker.release();
                onTimer();
                ++expected;
                break;
            case 2:  // a tick with no key leaves the sleeping loop alone
                onTimer();
                ASSERT_EQ(controlWord.load(), ControlHalt);
                break;
            case 3:  // a repaint wakes it; it runs on and halts again
                postRequest(ControlRepaint);
                break;
            case 4:  // an interrupt, then repaints while the handler and the loop run
                postRequest(ControlInterrupt);
                ++expected;
                waitUntilTaken();
                for (int i = random() % 4; i > 0; --i) postRequest(ControlRepaint);
                break;
            case 5:  // an interrupt between taking the next halt and re-arming it
                // Woken by the repaint, the loop makes two repaint requests: one for the
                // repaint, one for its next halt.
                repaintsUntilInjection = 2;
                postRequest(ControlRepaint);
                postInterruptAtInjection();
                ++expected;
                break;
            case 6:  // an interrupt, with its wake-up, just before the loop goes to sleep
                injectAtSleep = true;
                postRequest(ControlRepaint);
                postInterruptAtInjection();
                ++expected;
                break;
            }
        }
        if (run % 2 == 0) {
            // Stop while the loop sleeps: every interrupt so far has been handled.
            expectAsleep();
            if (HasFatalFailure()) return;
            ASSERT_TRUE(stopEmulation()) << "run " << run;
            ASSERT_EQ(runResult.load(), ControlStop);
            ASSERT_EQ(counter(), expected) << "run " << run;
        } else {
            // Stop while it runs: right after an interrupt has been taken, maybe in the middle
            // of the handler, which the next run finishes.
            expectAsleep();
            if (HasFatalFailure()) return;
            postRequest(ControlInterrupt);
            ++expected;
            waitUntilTaken();
            ASSERT_TRUE(stopEmulation()) << "run " << run;
            ASSERT_EQ(runResult.load(), ControlStop);
        }
    }
    start();
    expectAsleep();
    ASSERT_TRUE(stopEmulation());
    EXPECT_EQ(counter(), expected);
    EXPECT_EQ(rounds, 20000u);
}

TEST_F(ThreadProtocolTest, AnIllegalOpcodeEndsTheLoopWithFiveWhateverIsPostedOverIt) {
    for (int trial = 0; trial < 100; ++trial) {
        SetUp();
        ram[countdownAddress & 0x7FFF] = uint8_t(1 + trial % 3);
        uint32_t closes = closeRequests();
        start();
        for (int i = 0; i < 1 + trial % 3; ++i) {
            expectAsleep();
            if (HasFatalFailure()) return;
            postRequest(ControlInterrupt);
        }
        // Requests that land while the handler runs into the illegal opcode, or on its report.
        waitUntilTaken();
        for (int i = trial % 5; i > 0; --i) postRequest(i % 2 ? ControlRepaint : ControlInterrupt);
        ASSERT_TRUE(waitUntilQuiet(patience));
        ASSERT_EQ(runResult.load(), ControlIllegalOpcode) << "trial " << trial;
        ASSERT_EQ(closeStep(), CloseStep::ReportIllegalOpcode);
        forgetEndedThread();
        EXPECT_EQ(closeRequests(), closes + 1);
        EXPECT_EQ(regs.pc, illegalEnd);
        EXPECT_EQ(counter(), 1 + trial % 3);
    }
}

// loop: EI; LD B,16; DJNZ $; HALT; INC DE; HALT; INC DE; JR loop. DE counts the passes behind
// a HALT; the interrupt handler leaves DE alone. Every interrupt posted while the loop sleeps
// wakes it for exactly one pass, and nothing else may: so DE equals the interrupts handled
// whenever the loop sleeps.
constexpr uint8_t passLoop[] = {0xFB, 0x06, 0x10, 0x10, 0xFE, 0x76, 0x13, 0x76, 0x13, 0x18, 0xF5};
constexpr uint16_t afterFirstHalt = 0x8006;
constexpr uint16_t afterSecondHalt = 0x8008;

class HaltPassTest : public ThreadProtocolTest {
protected:
    void SetUp() override {
        ThreadProtocolTest::SetUp();
        std::memcpy(ram, passLoop, sizeof passLoop);
    }

    // Only while no emulation thread runs or while it sleeps on its halt (expectAsleep): its
    // writes come before its sleep, which the host's lock orders before the wait's return.
    static uint16_t passes() { return de(); }
};

std::atomic<uint32_t> pauseSink{0};

// Ticks racing the halts: after each interrupt the window thread ticks again and again, with
// short pauses of random length, until the loop has stored its next halt, so that the ticks
// fall on every moment of the run (taking the interrupt, the handler, the countdown, HALT,
// taking the halt and re-arming it) and on the moments just after the halt is stored.
TEST_F(HaltPassTest, TimerTicksRacingTheHaltsNeverLetTheProgramPastOneWithoutAnInterrupt) {
    std::minstd_rand random(5);
    uint32_t interrupts = 0;
    start();
    for (int round = 0; round < 20000; ++round) {
        expectAsleep();
        if (HasFatalFailure()) return;
        ASSERT_EQ(passes(), interrupts) << "round " << round;
        postRequest(ControlInterrupt);
        ++interrupts;
        for (int tick = 0; tick < 100000 && controlWord.load() != ControlHalt; ++tick) {
            onTimer();
            for (uint32_t pause = random() % 256; pause > 0; --pause)
                pauseSink.fetch_add(1, std::memory_order_relaxed);
        }
    }
    expectAsleep();
    if (HasFatalFailure()) return;
    EXPECT_EQ(passes(), interrupts);
    ASSERT_TRUE(stopEmulation());
    EXPECT_EQ(counter(), interrupts);
}

// A tick at each narrow moment of a halt, hit on purpose: the emulation thread waits at a repaint
// request while the window thread ticks. Woken from its first halt, the loop passes it once
// and must then sleep on the second.
struct TickMoment {
    const char* moment;
    ControlWord wakeUp;        // what the window thread posts into the first halt
    int repaintsUntilTheTick;  // the repaint request at which the tick comes
};

void PrintTo(const TickMoment& c, std::ostream* os) { *os << c.moment; }

class HaltTickTest : public HaltPassTest, public ::testing::WithParamInterface<TickMoment> {};

TEST_P(HaltTickTest, LeavesTheHaltInPlace) {
    const TickMoment& c = GetParam();
    for (int trial = 0; trial < 20; ++trial) {
        SetUp();
        start();
        expectAsleep();
        if (HasFatalFailure()) return;
        ASSERT_EQ(regs.pc, afterFirstHalt);
        repaintsUntilInjection = c.repaintsUntilTheTick;
        postRequest(c.wakeUp);
        ASSERT_TRUE(atInjection(onTimer)) << c.moment;
        expectAsleep();
        if (HasFatalFailure()) return;
        EXPECT_EQ(passes(), 1) << c.moment;
        EXPECT_EQ(regs.pc, afterSecondHalt) << c.moment;
        ASSERT_TRUE(stopEmulation());
        EXPECT_EQ(counter(), c.wakeUp == ControlInterrupt ? 1 : 0) << c.moment;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, HaltTickTest,
    ::testing::Values(
        // Woken by a repaint (the window program posts none into a halt; the test does, to have
        // the loop take a repaint request just before the second HALT): the tick's repaint
        // request, posted while the loop takes that one, waits when HALT runs.
        TickMoment{"a repaint request waiting at HALT", ControlRepaint, 1},
        // The tick falls between taking ControlHalt and re-arming it (the handler's return
        // lands on the second HALT; the interrupt made the first repaint request).
        TickMoment{"a tick between taking the halt and re-arming it", ControlInterrupt, 2},
        // The tick's wake-up reaches the running loop (while it takes the interrupt); the
        // host remembers it, and the next sleep returns at once.
        TickMoment{"a wake-up remembered from a tick while the loop ran", ControlInterrupt, 1}),
    [](const ::testing::TestParamInfo<TickMoment>& c) {
        return caseName(c.index, c.param.moment);
    });

}  // namespace
