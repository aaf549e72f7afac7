// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The five dispatch tables: one parameterless handler per opcode byte, specialised at compile
// time. Every entry holds a handler; undocumented opcodes hold illegalOpcode.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/memory.h"

using Handler = void (*)();
using HandlerTable = std::array<Handler, 256>;

extern const HandlerTable mainTable;  // first opcode byte
extern const HandlerTable cbTable;    // byte after CB
extern const HandlerTable ddTable;    // byte after DD (IX)
extern const HandlerTable edTable;    // byte after ED
extern const HandlerTable fdTable;    // byte after FD (IY)

// In the order main, CB, DD, ED, FD.
extern const std::array<const HandlerTable*, 5> dispatchTables;

// True for the sub-opcodes of DD CB d op and FD CB d op that the indexed bit group refuses as
// illegal (the one table decoded at run time, which the disassembler reads too).
bool indexedBitOperationIllegal(uint8_t sub);

// Handlers shared by the tables.
void illegalOpcode();  // stores ControlIllegalOpcode; the run loop then ends with 5
void restartPrefix();  // DD or FD after DD or FD: drop the first prefix, refetch the second
inline void noOperation() {}

// The main table's prefix entries: fetch the next byte and dispatch it in that prefix's table.
void prefixCb();
void prefixDd();
void prefixEd();
void prefixFd();

// Interrupt and halt handlers of the main and ED tables.
void halt();
void enableInterrupts();
void disableInterrupts();
template <unsigned Mode>
void setInterruptMode();

// How a table's handlers are entered. The run loop reads an opcode byte in place and calls the
// main table's entry with fetchPointer on that byte. The entry steps over it and runs the
// handler (stepOverOpcode, into which the compiler inlines the handler, so that the step merges
// with its operand fetches), unless the picker returned the handler as selfStepping(&handler):
// one that moves the fetch position itself. Those are the jumps, calls, returns and restarts,
// which replace the fetch position anyway (the step would be a wasted store), the prefixes,
// which read the byte after their own, and HALT, EI and DI.
//
// Handlers of the CB, DD, ED and FD tables are entered past both bytes: the prefix handlers step
// over the two together. Their pickers return plain handlers.
struct PickedHandler {
    Handler handler;
    bool selfStepping = false;
    constexpr PickedHandler(Handler h) : handler(h) {}  // the table steps over the opcode
};

constexpr PickedHandler selfStepping(Handler handler) {
    PickedHandler picked(handler);
    picked.selfStepping = true;
    return picked;
}

template <Handler H>
void stepOverOpcode() {
    ++fetchPointer;
    H();
}

enum class TableEntry { AtOpcode, PastOpcode };

template <typename Picker, TableEntry Entry, std::size_t Op>
constexpr Handler tableEntry() {
    constexpr PickedHandler picked = Picker::template pick<Op>();
    static_assert(Entry == TableEntry::AtOpcode || !picked.selfStepping,
                  "a handler entered past its opcode has no step of its own to take");
    if constexpr (Entry == TableEntry::PastOpcode || picked.selfStepping) return picked.handler;
    else return &stepOverOpcode<picked.handler>;
}

// Builds a table from Picker::pick<Op>(), a constexpr choice of handler per opcode.
template <typename Picker, TableEntry Entry, std::size_t... Ops>
constexpr HandlerTable buildTable(std::index_sequence<Ops...>) {
    return {tableEntry<Picker, Entry, Ops>()...};
}
template <typename Picker, TableEntry Entry>
constexpr HandlerTable buildTable() {
    return buildTable<Picker, Entry>(std::make_index_sequence<256>{});
}
