// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hardware/timing_mode.h"

#include <atomic>

#include "core/timed_run_loop.h"

namespace {

// Holds the state that the ports and the clocked machine share: two pending flags, the mode and
// the LCD page. The flags are plain variables of the emulation thread, and each function that
// changes them ends by recomputing interruptLine, so the line is up while at least one source is
// pending. The mode and the page are atomics because other threads read them.
std::atomic<TimingMode> mode{TimingMode::KeyEvents};

constexpr uint8_t defaultLcdPage = 0x3C;
std::atomic<uint8_t> page{defaultLcdPage};

// Emulation thread.
bool timerPending = false;
bool onPending = false;

void updateInterruptLine() { interruptLine = timerPending || onPending; }

}  // namespace

TimingMode timingMode() { return mode.load(std::memory_order_relaxed); }
void recordTimingMode(TimingMode newMode) { mode.store(newMode); }

bool timerInterruptPending() { return timerPending; }
bool onInterruptPending() { return onPending; }

void raiseTimerInterrupt() {
    timerPending = true;
    updateInterruptLine();
}

void raiseOnInterrupt() {
    onPending = true;
    updateInterruptLine();
}

void acknowledgeInterrupts(uint8_t port3Value) {
    // A set bit raises nothing and only leaves its flag alone: writing 0x01 ends a pending timer
    // interrupt and keeps a pending ON.
    if (!(port3Value & 0x04)) timerPending = false;
    if (!(port3Value & 0x01)) onPending = false;
    updateInterruptLine();
}

void clearPendingInterrupts() { setPendingInterrupts(false, false); }

void setPendingInterrupts(bool timer, bool on) {
    timerPending = timer;
    onPending = on;
    updateInterruptLine();
}

void lcdPageWritten(uint8_t value) { page.store(value, std::memory_order_relaxed); }
uint8_t lcdPage() { return page.load(std::memory_order_relaxed); }

void resetTimingMode() {
    mode.store(TimingMode::KeyEvents);
    page.store(defaultLcdPage);
    clearPendingInterrupts();
}
