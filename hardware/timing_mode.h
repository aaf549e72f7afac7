// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The timing mode and what the ports share with the hardware mode's timer
// (hardware/timing.h): the pending interrupts and port 0's LCD page. The emulation thread
// raises and acknowledges; the mode and the page are read by any thread.

#include <cstdint>

enum class TimingMode : uint8_t { KeyEvents, Hardware };

// The calculator's clock, a convention (its RC oscillator drifts), and its timer's period:
// 200 Hz. A tick of the front ends is 50 ms of calculator time.
inline constexpr uint64_t cpuClockHz = 6'000'000;
inline constexpr uint64_t timerPeriodTStates = 30'000;
inline constexpr uint64_t tickTStates = 300'000;

TimingMode timingMode();  // any thread
// Only the mode itself; setTimingMode (hardware/timing.h) also starts the timer afresh.
void recordTimingMode(TimingMode mode);

// The pending interrupts of the hardware mode; the processor's interrupt line follows them.
bool timerInterruptPending();
bool onInterruptPending();
void raiseTimerInterrupt();
void raiseOnInterrupt();
// A write of port 3: the pending interrupts whose enable bit (2 timer, 0 ON) it clears end.
void acknowledgeInterrupts(uint8_t port3Value);
void clearPendingInterrupts();
// Both pending states at once (a snapshot put in place).
void setPendingInterrupts(bool timer, bool on);

// Port 0 as last written (0x3C, the LCD at 0xFC00, until then; not in the state file).
void lcdPageWritten(uint8_t value);
uint8_t lcdPage();

// The key-events mode, nothing pending, port 0 unwritten (resetHardware).
void resetTimingMode();
