// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hardware/timing.h"

#include <atomic>

#include "core/run_loop.h"
#include "core/timed_run_loop.h"
#include "hardware/ports.h"

// Runs the hardware mode's timer as a single event, timedEvent, due at an absolute T-state count;
// timerReached handles it and sets the next one. runMachineFor makes sure the event is the timer's
// before the processor runs. restartTiming is the common reset behind a mode change and a restore.
void (*onTimerPeriod)() = nullptr;

namespace {

uint8_t port3Latch() {
    return std::atomic_ref<uint8_t>(portLatches().port3Latch).load(std::memory_order_relaxed);
}

// A timer period has passed: the tick is let through by bit 2, a press of ON by bit 0.
void timerReached() {
    // Counted from the due time, not from tStates, so a tick handled late does not delay those
    // after it.
    timedEvent.at += timerPeriodTStates;
    uint8_t latch = port3Latch();
    if (latch & 0x04) raiseTimerInterrupt();
    // The press is taken before the latch is tested: one made while bit 0 is clear is dropped, not
    // raised later.
    if (takeOnKeyPress() && (latch & 0x01)) raiseOnInterrupt();
    holdTaps();
    if (onTimerPeriod) onTimerPeriod();
}

}  // namespace

void restartTiming() {
    clearPendingInterrupts();
    takeOnKeyPress();
    forgetTaps();
    clearTimedCpuState();
    timedEvent = {tStates + timerPeriodTStates, timerReached};
}

void setTimingMode(TimingMode mode) {
    recordTimingMode(mode);
    restartTiming();
}

int32_t runMachineFor(uint64_t budget) {
    // A reset of the core (tStates back to 0) leaves the timer's next tick far ahead.
    if (timedEvent.reached != timerReached || timedEvent.at > tStates + timerPeriodTStates)
        timedEvent = {tStates + timerPeriodTStates, timerReached};
    return runTimedCpuFor(budget);
}

uint16_t lcdBaseAddress() {
    if (timingMode() != TimingMode::Hardware) return 0xFC00;
    // Page 0x3C gives 0xC000 + 0x3C00 = 0xFC00, the key-events mode's fixed address.
    return uint16_t(0xC000 + ((lcdPage() & 0x3F) << 8));
}

uint8_t lcdContrast() {
    return std::atomic_ref<uint8_t>(portLatches().port2Latch).load(std::memory_order_relaxed) &
           0x1F;
}

void takeTimingSnapshot(TimingSnapshot& timing) {
    timing = {};
    timing.tStates = tStates;
    uint64_t until = timerPeriodTStates;
    // A foreign or too distant event counts as a full period, as runMachineFor would set it; an
    // overdue one as 0.
    if (timedEvent.reached == timerReached && timedEvent.at <= tStates + timerPeriodTStates)
        until = timedEvent.at > tStates ? timedEvent.at - tStates : 0;
    timing.untilTimerPeriod = uint32_t(until);
    timing.timerPending = timerInterruptPending();
    timing.onPending = onInterruptPending();
    timing.enableDelay = enableDelayPending();
    timing.lcdPage = lcdPage();
}

void restoreTiming(const TimingSnapshot* timing, bool halted) {
    // Must come first, as it would wipe the pending interrupts set below.
    restartTiming();
    if (timing) {
        tStates = timing->tStates;
        timedEvent = {tStates + timing->untilTimerPeriod, timerReached};
        setPendingInterrupts(timing->timerPending, timing->onPending);
        setEnableDelayPending(timing->enableDelay);
        lcdPageWritten(timing->lcdPage);
    }
    cpuHalted = halted;
}
