// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The processor as the Z80 manual describes its maskable interrupts, for a machine that raises
// them by the clock (hardware/timing.h): a level-triggered interrupt line, mode-1 acceptance,
// EI's delay, HALT until an interrupt, block instructions interruptible between repeats. A
// loop of its own beside runCpu and runCpuFor, which keep the key-event rules.

#include <cstdint>

// The interrupt line: the machine holds it while an interrupt is pending. The loop samples it
// after every instruction where something may have changed: at each timed event, after EI
// has taken effect, and when a halt begins.
extern bool interruptLine;

// The machine's next point in time (in tStates), and what happens there: the loop calls
// timedEvent.reached when tStates has reached timedEvent.at, before it samples the line, until
// `at` lies ahead. `reached` must move `at` forward. Both belong to the emulation thread.
struct TimedEvent {
    uint64_t at;
    void (*reached)();
};
extern TimedEvent timedEvent;

// Set by HALT, cleared by the acceptance of an interrupt (which pushes the address after the
// HALT), by resetCore and by clearTimedCpuState.
extern bool cpuHalted;

// runTimedCpuFor's result when the processor is halted with interrupts disabled: nothing but a
// reset or a new state can end that halt, so the caller sleeps until it is stopped or woken.
inline constexpr int32_t haltedForGood = 6;

// Runs whole instructions (each pass of a repeating block instruction being one), counting
// T-states, until tStates has grown by at least budget (0), a stop is requested (2), an
// illegal opcode is met (5) or the processor is halted with interrupts disabled (haltedForGood).
// Differences from runCpu's rules: accepting an interrupt (13 T-states, push PC, continue at
// 0x0038 whatever the mode) clears IFF1; after EI one more instruction runs before the line is
// sampled; HALT halts until an interrupt is accepted (a halted processor's T-states pass in
// steps of 4 up to the next event or the budget's end, without running anything); RETI and
// RETN leave IFF1 as it is (it equals IFF2 here); interrupt requests in the control word are
// taken as repaint requests. A block instruction that begins in the last three bytes of its
// array runs to its end in one step. A job request (ControlJob, ControlJobHalted) is done
// between two instructions, as runLoopHooks.service with `halted` false, and the loop then
// returns 0 early: the job may have put another machine, T-state count included, in place.
int32_t runTimedCpuFor(uint64_t budget);

// For a caller that sleeps outside runTimedCpuFor (its budget spent, or halted for good): does
// the job request waiting in the control word, if one is; true when it did one.
bool takeTimedJob();

// Forgets a halt and a pending EI delay (a new machine state, or a change of timing mode).
void clearTimedCpuState();
// Whether EI's delay is under way (the instruction after EI not yet run), for a snapshot, and
// putting it in place. Between two instructions or while runTimedCpuFor does not run.
bool enableDelayPending();
void setEnableDelayPending(bool pending);
