// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// libz80ex as a second processor on the calculator's memory map, for the benchmark and the
// reference tests (tests/core_reference/): reads translate with its own ROM page into the core's
// romImage, which neither processor writes; every write goes to its own copy of RAM at
// address & 0x7FFF. The I/O ports are the user's, reached with the low byte of the port address
// (the calculator decodes no more); an interrupt reads 0xFF from the bus.

#include <z80ex/z80ex.h>

#include <cstdint>

struct Z80exMachine {
    Z80EX_CONTEXT* cpu = nullptr;
    uint8_t ram[0x8000] = {};
    uint8_t romPage = 0;
    uint8_t (*portIn)(void* user, uint8_t port) = nullptr;               // null: IN reads 0xFF
    void (*portOut)(void* user, uint8_t port, uint8_t value) = nullptr;  // null: OUT is ignored
    void* portUser = nullptr;
};

// Creates the z80ex context, its callbacks bound to the machine (which must stay where it is
// until destroyZ80exMachine); returns false when it cannot.
bool createZ80exMachine(Z80exMachine& machine);
void destroyZ80exMachine(Z80exMachine& machine);

// The byte at a Z80 address as the machine reads it.
uint8_t readZ80exMemory(const Z80exMachine& machine, uint16_t address);

// Runs one whole instruction, prefixes included. A repeating block instruction runs one pass,
// as on the chip.
void stepZ80exInstruction(Z80exMachine& machine);
