// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The hardware timing mode's session: the emulation thread's loop that runs the machine by its
// clock (hardware/timing.h), paced against the host's monotonic clock at the chosen speed
// (frontend/session/pacer.h), or step by step as a deterministic runner grants T-states; the speed
// and the turbo key; the change of mode while a calculator runs; the LCD's sampling for its shades
// (frontend/session/lcd_shades.h) after every timer period.
//
// The loop runs the machine in slices of at most sliceTStates. At a paced speed it sleeps
// until the next slice is due (host sleepUntil, which a wake-up ends early, so that a stop is
// taken at once); unlimited it never sleeps. Halted with interrupts disabled it sleeps until
// woken (host sleepEmulation), as on the calculator, and stays stoppable. A job of the window
// thread's (frontend/session/machine_service.h) is done whether it runs or sleeps.

#include <cstdint>

#include "frontend/session/pacer.h"
#include "hardware/timing.h"

// The host's clock and timed sleep for the paced loop; the emulation thread calls both.
struct TimingHost {
    // Nanoseconds of a monotonic clock.
    uint64_t (*now)();
    // Sleeps until the clock reads `nanoseconds`, or until a wake-up (host wakeEmulation), which
    // it takes (a remembered one ends it at once).
    void (*sleepUntil)(uint64_t nanoseconds);
};
// Installed before the hardware mode's first thread starts; the std::thread host's is
// threadTimingHost (frontend/session/thread_host.h).
void installTimingHost(const TimingHost& host);

// Ten milliseconds at the calculator's speed: two timer periods.
inline constexpr uint64_t sliceTStates = 2 * timerPeriodTStates;

// The chosen speed (Unlimited while the turbo key is held, frontend/input/pc_keyboard.h). Any
// thread; the loop follows a change at its next slice, pacing afresh from there.
void setEmulationSpeed(EmulationSpeed speed);
EmulationSpeed emulationSpeed();

// Deterministic stepping for a runner without a clock: while set (before the thread starts),
// the loop runs exactly the T-states granted so far (counted from the session's start, or from
// the last multiple of tickTStates the machine passed when it was put in place) and sleeps
// (host sleepEmulation) when it has. grantTStates adds to the grant and wakes the thread.
void setSteppedTiming(bool stepped);
void grantTStates(uint64_t count);

// The emulation thread's body in the hardware mode: runMachineFor's results 2 (stopped) and 5
// (illegal opcode).
int32_t runHardwareTiming();

// A snapshot was put in place on the emulation thread (or while none runs), with a T-state
// count of its own: the stepped loop's grant goes on from the snapshot's last tick (the ticks
// fall on the multiples of tickTStates), the paced loop paces afresh from the new count, and
// the LCD's samples all show the new picture.
void machineTimeReplaced();

// Emulation thread, after every timer period (hardware onTimerPeriod): the LCD's picture now
// becomes the newest sample of its shades.
void sampleLcdPeriod();

// Window thread, on the timer: whether the LCD looks other than at the last call (its shades or
// the contrast), so that the window is repainted only then.
bool lcdLookChanged();
