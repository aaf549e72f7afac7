#pragma once
// The five dispatch tables: one parameterless handler per opcode byte, specialised at compile
// time. Every entry holds a handler; undocumented opcodes hold illegalOpcode.

#include <array>
#include <cstddef>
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

// Handlers shared by every table.
void illegalOpcode();  // stores ControlIllegalOpcode; the run loop then ends with 5
void noOperation();
void restartPrefix();  // DD or FD after DD or FD: drop the first prefix, refetch the second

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

// How a table's handlers are entered. The run loop reads an opcode byte in place, and every
// main-table handler steps over its own opcode byte: the step then merges with the handler's
// operand fetches, and a jump, which replaces the fetch position anyway, never stores it twice.
// The same holds for the ED table, whose dispatcher steps over the ED byte. CB, DD and FD
// handlers are entered past both bytes: their dispatchers step over the two together.
//
// The shared handlers stand in the tables as they are. Those of the main and ED tables step
// over their opcode byte themselves, except illegalOpcode, which is also called from within
// handlers and moves nothing (prefixEd takes its step); restartPrefix lives in the DD and FD
// tables. A picker may also name opcodes whose handlers step themselves, with
// Picker::stepsOverItsOpcode<Op>(). Every other handler of the main and ED tables is entered
// through stepOverOpcode, into which the compiler inlines it.
//
// The shared handlers are recognised as template arguments rather than by comparing addresses:
// GCC does not take a comparison of two functions' addresses as a constant expression when it
// builds with the sanitizers.
template <Handler H>
inline constexpr bool isSharedHandler = false;
template <> inline constexpr bool isSharedHandler<&illegalOpcode> = true;
template <> inline constexpr bool isSharedHandler<&noOperation> = true;
template <> inline constexpr bool isSharedHandler<&restartPrefix> = true;
template <> inline constexpr bool isSharedHandler<&prefixCb> = true;
template <> inline constexpr bool isSharedHandler<&prefixDd> = true;
template <> inline constexpr bool isSharedHandler<&prefixEd> = true;
template <> inline constexpr bool isSharedHandler<&prefixFd> = true;
template <> inline constexpr bool isSharedHandler<&halt> = true;
template <> inline constexpr bool isSharedHandler<&enableInterrupts> = true;
template <> inline constexpr bool isSharedHandler<&disableInterrupts> = true;
template <> inline constexpr bool isSharedHandler<&setInterruptMode<0>> = true;
template <> inline constexpr bool isSharedHandler<&setInterruptMode<1>> = true;
template <> inline constexpr bool isSharedHandler<&setInterruptMode<2>> = true;

template <Handler H>
void stepOverOpcode() {
    ++fetchPointer;
    H();
}

enum class TableEntry { AtOpcode, PastOpcode };

template <typename Picker, std::size_t Op>
constexpr bool pickedHandlerSteps() {
    if constexpr (requires { Picker::template stepsOverItsOpcode<Op>(); })
        return Picker::template stepsOverItsOpcode<Op>();
    else return false;
}

template <typename Picker, TableEntry Entry, std::size_t Op>
constexpr Handler tableEntry() {
    constexpr Handler handler = Picker::template pick<Op>();
    if constexpr (Entry == TableEntry::PastOpcode || isSharedHandler<handler> ||
                  pickedHandlerSteps<Picker, Op>())
        return handler;
    else return &stepOverOpcode<handler>;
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
