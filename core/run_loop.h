#pragma once
// The run loop: before every instruction one relaxed load of controlWord; a non-zero word is
// taken by exchanging it with 0 and acted on. Returns 2 when stopped on request, 5 after an
// illegal opcode.

#include <cstdint>

int32_t runCpu();

// Executes exactly one instruction at fetchPointer (fetch and dispatch, no poll). For tests and
// tools: call jumpTo(regs.pc) first when PC was set by hand.
void stepCpu();

// The core as at program start: registers, RAM, the state image's register slot and the ROM
// image zero, the control word empty, the fetch position at 0 and the run loop's own flag
// clear. The port latches (hardware's) and the installed hooks stay as they are. For tests and
// tools, never while the run loop runs.
void resetCore();
