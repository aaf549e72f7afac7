// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The pieces that the run loops share (runCpu in core/run_loop.cpp, the counting loops in
// core/timed_run_loop.cpp, and the debugger's loop beside them, debugger/debug_loop.cpp): the
// poll, the taking of a request, and the execution of one instruction. Internal to the core
// and its run loops.

#include <cstdint>

#include "core/control_word.h"
#include "core/dispatch.h"
#include "core/memory.h"

// Set by illegalOpcode alongside its ControlIllegalOpcode, so that a request the window thread
// posts over that value cannot hide the illegal opcode: the next poll still ends with 5.
extern bool illegalOpcodeSeen;

// Accepted: an interrupt request was accepted (PC pushed, fetching at 0x0038); the run loop
// goes on as after Execute.
enum class RequestOutcome { Execute, Accepted, Poll, Stopped, Illegal };

// Acts on a non-zero control word (a halt sleeps in here until woken).
RequestOutcome takeRequest();

// The counting loops' state as at program start: tStates 0, no halt, no EI delay (resetCore;
// core/timed_run_loop.cpp).
void resetCountingLoops();

// Executes the instruction at fetchPointer when it begins in the last bytes of its array, from
// a copy of its bytes in arrayEndBytes (which still holds them afterwards).
void executeAtArrayEnd();
extern uint8_t arrayEndBytes[2 * maxInstructionLength];

// The poll: one relaxed load of the control word. The compiler keeps an atomic load apart
// from its comparison (a load, a test and a branch); on x86, where an aligned 32-bit load is
// atomic, the load and the comparison with ControlNone are one instruction. ThreadSanitizer
// sees no access inside inline assembly, so its builds take the plain atomic load: the poll is
// the read through which the window thread's requests reach the processor.
#if defined(__SANITIZE_THREAD__)
#define ABACORE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ABACORE_THREAD_SANITIZER 1
#endif
#endif

inline bool noRequest() {
    static_assert(ControlNone == 0);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && \
    !defined(ABACORE_THREAD_SANITIZER)
    bool none;
    asm volatile("cmpl $0, %1" : "=@ccz"(none) : "m"(controlWord));
    return none;
#else
    return controlWord.load(std::memory_order_relaxed) == ControlNone;
#endif
}

// One instruction: read the opcode and dispatch it (its handler steps over it and fetches the
// rest).
inline void executeInstruction() {
    if (fetchPointer >= fetchLimit) [[unlikely]]
        executeAtArrayEnd();
    else mainTable[*fetchPointer]();
}
