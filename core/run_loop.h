// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The run loop: before every instruction one relaxed load of controlWord; a non-zero word is
// taken by exchanging it with 0 and acted on. Returns 2 when stopped on request, 5 after an
// illegal opcode.

#include <cstdint>

int32_t runCpu();

// T-states executed by the counting loops (runCpuFor, runTimedCpuFor) since the reset; runCpu
// does not count. The loops keep the count in a register while they run: it is up to date
// when they return, sleep or reach a timed event, not inside an instruction (a port access).
extern uint64_t tStates;

// runCpu's rules with every instruction's T-states counted: runs whole instructions until
// tStates has grown by at least budget (returns 0), a stop is requested (2) or an illegal opcode
// is met (5). A repeating block instruction runs to its end in one step, as in runCpu; an
// accepted interrupt request adds 13, a halt sleeps as in runCpu and counts nothing meanwhile.
int32_t runCpuFor(uint64_t budget);

// Executes exactly one instruction at fetchPointer (fetch and dispatch, no poll). For tests and
// tools: call jumpTo(regs.pc) first when PC was set by hand.
void stepCpu();

// The core as at program start: registers, RAM, the state image's register slot and the ROM
// image zero, the control word empty, the fetch position at 0 and the run loop's own flag
// clear, the T-state count 0 and no halt. The port latches (hardware's) and the installed hooks
// stay as they are. For tests and tools, never while the run loop runs.
void resetCore();
