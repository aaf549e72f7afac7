#pragma once
// The five dispatch tables: one parameterless handler per opcode byte, specialised at compile
// time. Every entry holds a handler; undocumented opcodes hold illegalOpcode.

#include <array>
#include <cstddef>
#include <utility>

using Handler = void (*)();
using HandlerTable = std::array<Handler, 256>;

extern const HandlerTable mainTable;  // first opcode byte
extern const HandlerTable cbTable;    // byte after CB
extern const HandlerTable ddTable;    // byte after DD (IX)
extern const HandlerTable edTable;    // byte after ED
extern const HandlerTable fdTable;    // byte after FD (IY)

// In the order main, CB, DD, ED, FD.
extern const std::array<const HandlerTable*, 5> dispatchTables;

// Builds a table from Picker::pick<Op>(), a constexpr choice of handler per opcode.
template <typename Picker, std::size_t... Ops>
constexpr HandlerTable buildTable(std::index_sequence<Ops...>) {
    return {Picker::template pick<Ops>()...};
}
template <typename Picker>
constexpr HandlerTable buildTable() {
    return buildTable<Picker>(std::make_index_sequence<256>{});
}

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
