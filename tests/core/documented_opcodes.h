// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The Z80 manual's instructions as this core implements them: for each dispatch table and for
// the indexed bit group, the entries that carry an instruction (or a prefix). Every other entry
// is illegal. Written out as the opcode chart lists them, independently of the pickers; the
// table walk (tests/core/dispatch_tables_test.cpp) and the reference comparison
// (tests/core_reference/z80ex_comparison_test.cpp) both read them from here.

#include <bitset>
#include <initializer_list>

using Opcodes = std::bitset<256>;

inline Opcodes opcodeSet(std::initializer_list<unsigned> opcodes) {
    Opcodes set;
    for (unsigned op : opcodes) set.set(op);
    return set;
}

inline Opcodes opcodeRange(unsigned first, unsigned last) {
    Opcodes set;
    for (unsigned op = first; op <= last; ++op) set.set(op);
    return set;
}

// Unprefixed: every opcode (CB, DD, ED and FD are the prefixes).
inline Opcodes documentedMain() { return ~Opcodes{}; }

// After CB: all but 30-37, the undocumented SLL.
inline Opcodes documentedCb() { return ~opcodeRange(0x30, 0x37); }

// After DD or FD (the same for both): DD and FD themselves restart the instruction, and CB leads
// to the indexed bit group.
inline Opcodes documentedIndex() {
    return opcodeSet({0x09, 0x19, 0x29, 0x39,                    // ADD IX,rr
                      0x21, 0x22, 0x2A,                          // LD IX,nn; LD (nn),IX; LD IX,(nn)
                      0x23, 0x2B,                                // INC IX; DEC IX
                      0x34, 0x35, 0x36,                          // INC, DEC (IX+d); LD (IX+d),n
                      0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E, 0x7E,  // LD r,(IX+d)
                      0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77,  // LD (IX+d),r
                      0x86, 0x8E, 0x96, 0x9E, 0xA6, 0xAE, 0xB6, 0xBE,  // ALU A,(IX+d)
                      0xCB,                                            // the indexed bit group
                      0xE1, 0xE5, 0xE3,  // POP IX; PUSH IX; EX (SP),IX
                      0xE9, 0xF9,        // JP (IX); LD SP,IX
                      0xDD, 0xFD});      // a prefix after a prefix
}

// After ED.
inline Opcodes documentedEd() {
    return opcodeSet({0x40, 0x48, 0x50, 0x58, 0x60, 0x68, 0x78,        // IN r,(C)
                      0x41, 0x49, 0x51, 0x59, 0x61, 0x69, 0x79,        // OUT (C),r
                      0x42, 0x52, 0x62, 0x72, 0x4A, 0x5A, 0x6A, 0x7A,  // SBC HL,rr; ADC HL,rr
                      0x43, 0x53, 0x73, 0x4B, 0x5B, 0x7B,              // LD (nn),rr; LD rr,(nn)
                      0x44, 0x45, 0x4D,                                // NEG; RETN; RETI
                      0x46, 0x56, 0x5E,                                // IM 0, 1, 2
                      0x47, 0x57, 0x4F, 0x5F,  // LD I,A; LD A,I; LD R,A; LD A,R
                      0x67, 0x6F}) |           // RRD; RLD
           opcodeRange(0xA0, 0xA3) |
           opcodeRange(0xA8, 0xAB) |                           // LDI CPI INI OUTI; LDD ...
           opcodeRange(0xB0, 0xB3) | opcodeRange(0xB8, 0xBB);  // LDIR ...; LDDR ...
}

// The sub-opcode of DD CB d xx and FD CB d xx: the rotates and shifts but SLL, BIT, RES and SET,
// all on (IX+d), that is every xx whose low three bits are 6, but 36.
inline Opcodes documentedIndexedBit() {
    Opcodes set;
    for (unsigned op = 0x06; op < 256; op += 8)
        if (op != 0x36) set.set(op);
    return set;
}
