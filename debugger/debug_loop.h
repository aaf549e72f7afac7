// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The debugging run loop: runCpu's poll, requests and instructions, and between instructions
// the checks that runCpu does not make: execution breakpoints, memory and port watches, the
// interrupt breakpoint, the goal of a step, the trace. The programs run it instead of runCpu
// only while a debugger, a breakpoint or a trace needs it; runCpu itself is left as it is.
// Emulation thread only.

#include <cstdint>

enum class Goal : uint8_t {
    Continue,  // until a breakpoint, a watch, an illegal opcode or a stop request
    StepInto,  // one instruction
    StepOver,  // one instruction; a CALL, RST, DJNZ or repeating block instruction runs until
               // the instruction after it is reached with the stack where it was
    StepOut,   // until a return leaves SP above where it stood (the current call returns)
    RunTo,     // until PC reaches the target
};

enum class StopReason : uint8_t {
    Paused,  // a stop request (ControlStop) was taken
    Step,    // the goal was reached
    Breakpoint,
    MemoryRead,
    MemoryWrite,
    PortRead,
    PortWrite,
    Interrupt,      // an interrupt was accepted (PC 0038, the return address pushed)
    IllegalOpcode,  // PC stands at the instruction the processor refused; nothing else changed
};

struct DebugStop {
    StopReason reason = StopReason::Paused;
    uint16_t pc = 0;           // where the loop stopped (regs.pc)
    uint16_t instruction = 0;  // the instruction that made the access (watches)
    uint16_t address = 0;      // the address or port of a watch's access
};

// Runs from regs.pc toward the goal. With `checkFirst` the breakpoints at the first instruction
// count too (a run's start); without, the first instruction runs whatever stands there, as
// continuing from a breakpoint must. regs.pc is up to date on return.
DebugStop runDebug(Goal goal, uint16_t target = 0, bool checkFirst = false);

// Called before each instruction while set, with PC on it (the trace). Set only while no run
// loop runs.
extern void (*traceHook)();

// The human-readable reason: "breakpoint at 0038", "write to 8000 by LD (HL),A at 0105", ...
// into `text` (at least 96 characters).
void describeStop(const DebugStop& stop, char* text, unsigned capacity);
