// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The T-states of every documented instruction, as the Z80 manual (UM0080) gives them: one
// table per dispatch table (main, CB, ED, DD/FD, and the indexed bit group DD CB d / FD CB d),
// built at compile time from the same x/y/z chart as the handlers. Only the counting run loops
// (core/timed_run_loop.h) read them; runCpu counts nothing. Undocumented opcodes cost 0: the
// run stops at them.

#include <array>
#include <cstdint>

// How an entry's cost is settled. Most are Fixed; the others need a look at the processor's
// state or at the next table.
enum class TimingKind : uint8_t {
    Fixed,
    Conditional,    // JR/JP/CALL/RET cc: `taken` when condition `cc` holds, else `tStates`
    DecrementJump,  // DJNZ: `taken` unless B is 1 before it
    PrefixCb,       // the cost is the CB table's entry for the next byte
    PrefixIndex,    // DD, FD: the index table's entry for the next byte
    PrefixEd,       // the ED table's entry for the next byte
    IndexedBit,     // DD CB / FD CB: the indexed-bit table's entry for the byte after d
    BlockRepeat,    // LDIR and the others: `taken` per repeating pass, `tStates` for the last
    Halt,           // HALT: 4 per cycle while halted
    EnableInterrupts,
    ReturnFromInterrupt,  // RETI, RETN
};

struct InstructionTiming {
    uint8_t tStates = 0;
    uint8_t taken = 0;
    TimingKind kind = TimingKind::Fixed;
    uint8_t cc = 0;
};

using TimingTable = std::array<InstructionTiming, 256>;

extern const TimingTable mainTimings;
extern const TimingTable cbTimings;
extern const TimingTable edTimings;
extern const TimingTable indexTimings;       // DD and FD alike
extern const TimingTable indexedBitTimings;  // the sub-opcode of DD CB d op / FD CB d op

// mainTimings' T-states where the entry is Fixed, else 0: the counting loops' common case in
// one byte load.
extern const std::array<uint8_t, 256> mainFixedTStates;

// Accepting a maskable interrupt in mode 1 (the push and the jump to 0x0038).
inline constexpr uint8_t interruptAcceptanceTStates = 13;
// A halted processor repeats an internal NOP of this many T-states.
inline constexpr uint8_t haltCycleTStates = 4;
