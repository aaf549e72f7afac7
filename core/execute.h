#pragma once
// One instruction and one request, as runCpu takes them: for run loops of their own beside
// runCpu (the debugger's), which poll and check between instructions what runCpu does not.

#include <cstdint>

#include "core/dispatch.h"
#include "core/memory.h"

// An instruction that begins in the last maxInstructionLength - 1 bytes of its array.
void executeAtArrayEnd();

// One instruction: read the opcode and dispatch it (its handler steps over it and fetches the
// rest).
inline void executeInstruction() {
    if (fetchPointer >= fetchLimit) [[unlikely]]
        executeAtArrayEnd();
    else mainTable[*fetchPointer]();
}

enum class RequestOutcome { Execute, Poll, Stopped, Illegal };

// Acts on a request taken from controlWord (exchanged with ControlNone) as runCpu's poll does:
// a repaint asked for, an interrupt accepted when IFF1 is set, a halt slept through; Execute
// means one instruction runs before the next poll.
RequestOutcome actOnRequest(int32_t request);

// Set by illegalOpcode alongside its ControlIllegalOpcode, so that a request the window thread
// posts over that value cannot hide the illegal opcode: the next poll still ends with 5. A run
// loop clears it when it starts.
extern bool illegalOpcodeSeen;
