// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The calculator's own timing, a mode beside the key-event model. In the key-events mode (the
// default) interrupts come from key events and the LCD always shows 0xFC00. In the hardware
// mode the machine runs by the clock: a timer ticks every timerPeriodTStates whatever port 3
// holds; a tick becomes a pending interrupt only while port 3's last written bit 2 is set (a
// tick while it is clear is lost); a press of the ON key becomes one while bit 0 is set; a
// pending interrupt stays pending until a write of port 3 with that source's bit clear, and the
// processor accepts it under the Z80 manual's rules (core/timed_run_loop.h). Port 3 reads
// bit 3 = ON not held, bit 2 = timer pending, bit 1 = LCD on (the last written bit 3), bit 0 =
// ON pending; port 0 selects the memory the LCD shows; port 1 reads every key held
// (setKeyHeld, hardware/ports.h).

#include <cstdint>

#include "hardware/ports.h"  // the held keys of the hardware mode
#include "hardware/timing_mode.h"

// While no emulation thread runs. Entering either mode clears the pending interrupts and a
// halt, and starts the timer's period afresh.
void setTimingMode(TimingMode mode);

// What the state file cannot hold, started afresh: no interrupt pending, no halt, the timer's
// period beginning now. Called when a state is loaded or reset, and by setTimingMode.
void restartTiming();

// The processor in the hardware mode for budget T-states: runTimedCpuFor's results (0 budget
// spent, 2 stopped, 5 illegal opcode, haltedForGood: halted with interrupts disabled, when the
// caller sleeps until it is stopped or woken). The ON key's presses reach it at the timer's
// ticks.
int32_t runMachineFor(uint64_t budget);

// Called on the emulation thread after every timer period of the hardware mode (whether the
// tick was let through or not), for sampling the LCD. Null: nothing is called. Set it while no
// emulation thread runs.
extern void (*onTimerPeriod)();

// The Z80 address of the 1 KB the LCD shows: 0xC000 + 0x100 * (port 0 & 0x3F) in the hardware
// mode (0xFC00 until port 0 is written), 0xFC00 in the key-events mode. Any thread.
uint16_t lcdBaseAddress();
// Port 2's contrast, 0 (lightest) to 31 (darkest), as last written. Any thread.
uint8_t lcdContrast();

// The hardware mode's clock as a snapshot holds it (hardware/snapshot.h): the T-state count,
// the timer's phase, what the machine raised and the processor's EI delay.
struct TimingSnapshot {
    uint64_t tStates;
    uint32_t untilTimerPeriod;  // 0 (a period due now) to timerPeriodTStates
    bool timerPending;
    bool onPending;
    bool enableDelay;
    uint8_t lcdPage;  // port 0 as last written
};
// Emulation thread between two instructions, or while no emulation thread runs.
void takeTimingSnapshot(TimingSnapshot& timing);
// The clock of `timing` put in place, or (nullptr) restartTiming's, the processor halted or
// not (cpuHalted). Likewise.
void restoreTiming(const TimingSnapshot* timing, bool halted);
