// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Symbol files: names for addresses, read from pasmo's symbol table (its third file name on the
// command line: "NAME<TAB><TAB>EQU 0XXXXH" a line) or from lines of "NAME = VALUE" and
// "NAME EQU VALUE". Values are decimal, hexadecimal ($1A2B, 0x1A2B, 1A2Bh), binary (%1010) or
// a name defined on an earlier line; ";" begins a comment; blank lines are skipped, and so are
// the local labels that pasmo --alocal lists under numbers of eight hex digits.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Symbol {
    std::string name;
    uint16_t value;
};

struct SymbolTable {
    std::vector<Symbol> symbols;  // in the order of the file
};

// The symbols of one file's text. Every broken line is named in `errors` with its line number
// ("line 3: ..."); the table then holds the good lines only, and the caller decides whether
// to use it (the programs refuse the file and keep what they had).
SymbolTable parseSymbols(std::string_view text, std::vector<std::string>& errors);

// The value of a name (exact first, then without regard to case); false when there is none.
bool findSymbol(const SymbolTable& table, std::string_view name, uint16_t& value);

// The first name defined for the value, or nullptr.
const char* symbolAt(const SymbolTable& table, uint16_t value);

// An address as a user types it: a number as in a symbol file, or a name of the table. False
// with a message (which names what was typed) for anything else or a number past 0xFFFF.
bool parseAddress(const SymbolTable& table, std::string_view text, uint16_t& value,
                  std::string& error);

// The symbols the programs have loaded (--symbols, the debugger's Load symbols...).
extern SymbolTable loadedSymbols;
