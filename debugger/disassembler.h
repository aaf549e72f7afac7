// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The disassembler: the documented Z80 instruction set in Zilog syntax ("LD A,(IX+$05)",
// "JR NZ,$8012", "CALL DrawText"), numbers in hexadecimal with "$". Which opcodes exist comes
// from the core's own dispatch tables (an entry that holds illegalOpcode is illegal, as the
// processor would refuse it); an illegal instruction is shown as its bytes ("DB $ED,$77") with
// `illegal` set, its length the bytes the processor takes before it refuses them.

#include <cstdint>

#include "debugger/symbols.h"

// How an instruction leaves PC, for stepping over and out.
enum class Flow : uint8_t {
    Next,    // on to the next instruction
    Jump,    // JP, JR (taken or not)
    Call,    // CALL, CALL cc, RST: step over runs until it returns
    Loop,    // DJNZ and the repeating block instructions: step over runs until they end
    Return,  // RET, RET cc, RETI, RETN
    Halt,
};

struct Instruction {
    uint8_t length = 1;  // 1 to 4
    bool illegal = false;
    Flow flow = Flow::Next;
    char text[48] = {};
};

// The instruction in `bytes` (four bytes, the fetch model's from `address` on), named with the
// table's symbols where an operand is an address or a 16-bit value of 0x100 or more that one
// names (nullptr for none).
Instruction disassemble(const uint8_t bytes[4], uint16_t address, const SymbolTable* symbols);

// The four bytes from `address` through the memory map as it stands.
void readInstructionBytes(uint16_t address, uint8_t bytes[4]);

// An address as the listing shows it: "0038", "8000", or "2:4A2B" in 0x4000-0x7FFF, with the
// page that is mapped there; `text` holds at least 8 characters.
void formatAddress(uint16_t address, uint8_t page, char* text);

// One line of a listing: the address (with the page), the bytes and the instruction in fixed
// columns, "0038    F5          PUSH AF" (nothing after the instruction but " ; illegal opcode"
// for one the processor refuses), read through the memory
// map. Returns the instruction (its length: where the next line begins); `instruction` may be
// nullptr.
void formatListingLine(uint16_t address, uint8_t page, char* text, unsigned capacity,
                       Instruction* instruction, const SymbolTable* symbols);
