// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Extended instructions: the ED table.
//
// Second byte: x = bits 7-6, y = bits 5-3, z = bits 2-0, p = bits 5-4, q = bit 3. Register
// codes (y): 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A; pair codes (p): 0 BC, 1 DE, 2 HL, 3 SP.
// When a handler runs, PC and fetchPointer stand after the second byte. The port of every I/O
// instruction here is register C alone. Undocumented second bytes (the duplicates of NEG, RETN
// and IM, IN F,(C), OUT (C),0, the ED forms of LD (nn),HL / LD HL,(nn), ...) are illegal.
#include "core/alu.h"
#include "core/dispatch.h"
#include "core/io_bus.h"
#include "core/memory.h"
#include "core/operands.h"

namespace {

// ---- port I/O through C ---------------------------------------------------------------------
// IN r,(C): 01 yyy 000 (y != 6); S, Z, parity of the byte read; C kept; H, N, bits 5 and 3 are 0.
// OUT (C),r: 01 yyy 001 (y != 6); flags unchanged.

template <unsigned Y>
void inputRegister() {
    uint8_t v = portIn(regs.c);
    reg8<Y>() = v;
    regs.f = uint8_t(signZeroParityTable[v] | (regs.f & flagC));
}

template <unsigned Y>
void outputRegister() {
    portOut(regs.c, reg8<Y>());
}

// ---- 16-bit arithmetic with carry ------------------------------------------------------------
// SBC HL,rr: 01 pp0 010; ADC HL,rr: 01 pp1 010. S from bit 15, Z of the 16-bit result, P/V the
// signed overflow, C the carry out of (borrow from) bit 15; N set by SBC only. H is 0 (the Z80
// sets it from bit 11) and bits 5 and 3 are 0. For rr = HL the operand is HL before the
// instruction, so SBC HL,HL gives 0x0000 or 0xFFFF.

inline uint8_t wordSignZero(uint16_t r) {
    return uint8_t(((r >> 8) & flagS) | (r == 0 ? flagZ : 0));
}

template <unsigned P>
void subtractPairWithCarry() {
    unsigned h = hl(), v = pairWithSp<P>();
    unsigned difference = h - v - carryFlag();
    uint16_t r = uint16_t(difference);
    setHl(r);
    regs.f = uint8_t(wordSignZero(r) | (((h ^ v) & (h ^ r) & 0x8000) >> 13) | flagN |
                     ((difference >> 16) & flagC));
}

template <unsigned P>
void addPairWithCarry() {
    unsigned h = hl(), v = pairWithSp<P>();
    unsigned sum = h + v + carryFlag();
    uint16_t r = uint16_t(sum);
    setHl(r);
    regs.f = uint8_t(wordSignZero(r) | (((h ^ r) & (v ^ r) & 0x8000) >> 13) | (sum >> 16));
}

// ---- 16-bit loads through memory ------------------------------------------------------------
// LD (nn),rr: 01 pp0 011; LD rr,(nn): 01 pp1 011 for BC, DE, SP (the HL forms are illegal here;
// the unprefixed 22 and 2A remain). Flags unchanged.

template <unsigned P>
void storePairAbsolute() {
    writeWord(fetchWord(), pairWithSp<P>());
}

template <unsigned P>
void loadPairAbsolute() {
    setPairWithSp<P>(readWord(fetchWord()));
}

// ---- NEG: 44 ---------------------------------------------------------------------------------
// A := 0 - A with the flags of sub8 from 0: H the borrow into bit 4, P/V set for 0x80, C set
// unless A was 0, N set; bits 5 and 3 are 0.

void negate() {
    uint8_t v = regs.a;
    regs.a = 0;
    sub8(v);
}

// ---- RETN 45, RETI 4D -------------------------------------------------------------------------
// One handler for both: IFF1 := 1 (there is no IFF2 to copy back), then pop PC and fetch there.
// Flags unchanged.

void returnFromInterrupt() {
    regs.interruptByte |= iff1Bit;
    jumpTo(popWord());
}

// ---- I and R ---------------------------------------------------------------------------------
// LD I,A: 47, flags unchanged. LD A,I: 57; S, Z of I, P/V := IFF1, C kept, H, N, bits 5 and 3
// are 0. There is no R register: LD R,A (4F) does nothing, and LD A,R (5F) loads 0 with the
// flags of LD A,I for the value 0.

void loadIA() { regs.i = regs.a; }

void loadAWithFlags(uint8_t v) {
    regs.a = v;
    regs.f = uint8_t(signZeroTable[v] | (iff1() ? flagPV : 0) | (regs.f & flagC));
}

void loadAI() { loadAWithFlags(regs.i); }
void loadAR() { loadAWithFlags(0); }

// ---- RRD 67, RLD 6F --------------------------------------------------------------------------
// Nibble rotates between the low nibble of A and the byte at HL (read through the map, written
// into RAM at HL & 0x7FFF). S, Z, parity of the new A; C kept; H, N, bits 5 and 3 are 0.

void setNibbleRotateFlags() { regs.f = uint8_t(signZeroParityTable[regs.a] | (regs.f & flagC)); }

void rotateDigitRight() {
    uint16_t address = hl();
    uint8_t m = readByte(address);
    writeByte(address, uint8_t(regs.a << 4 | m >> 4));
    regs.a = uint8_t((regs.a & 0xF0) | (m & 0x0F));
    setNibbleRotateFlags();
}

void rotateDigitLeft() {
    uint16_t address = hl();
    uint8_t m = readByte(address);
    writeByte(address, uint8_t(m << 4 | (regs.a & 0x0F)));
    regs.a = uint8_t((regs.a & 0xF0) | m >> 4);
    setNibbleRotateFlags();
}

// ---- block transfer: LDI A0, LDD A8, LDIR B0, LDDR B8 ----------------------------------------
// (DE) := (HL); HL and DE step by +1 (I forms) or -1 (D forms); BC := BC - 1. The repeating
// forms loop here until BC reaches 0 after a decrement (BC = 0 at the start moves 64 KB), never
// returning to the run loop in between. Every step reads its source through the map anew and
// writes into RAM, so overlapping blocks behave byte by byte.
// Flags: H, N and P/V cleared, the rest kept, bits 5 and 3 included; the single steps then set
// P/V when BC is not 0.

template <int Step, bool Repeat>
void blockLoad() {
    uint16_t source = hl(), target = de(), count = bc();
    do {
        writeByte(target, readByte(source));
        source = uint16_t(source + Step);
        target = uint16_t(target + Step);
        count = uint16_t(count - 1);
    } while (Repeat && count != 0);
    setHl(source);
    setDe(target);
    setBc(count);
    regs.f = uint8_t((regs.f & 0xE9) | (count != 0 ? flagPV : 0));
}

// ---- block compare: CPI A1, CPD A9, CPIR B1, CPDR B9 -----------------------------------------
// Compares A with (HL); HL steps by +1 or -1; BC := BC - 1. The repeating forms stop when BC
// reaches 0 or a byte matches, both tested after the decrement. Flags from the last comparison:
// S, Z, H as cp8; P/V := BC is not 0; N set; C kept; bits 5 and 3 are 0. A is not changed.

template <int Step, bool Repeat>
void blockCompare() {
    uint16_t source = hl(), count = bc();
    unsigned a = regs.a, m;
    uint8_t r;
    do {
        m = readByte(source);
        source = uint16_t(source + Step);
        r = uint8_t(a - m);
        count = uint16_t(count - 1);
    } while (Repeat && count != 0 && r != 0);
    setHl(source);
    setBc(count);
    regs.f = uint8_t(signZeroTable[r] | ((a ^ m ^ r) & flagH) | (count != 0 ? flagPV : 0) | flagN |
                     (regs.f & flagC));
}

// ---- block I/O: INI A2, IND AA, INIR B2, INDR BA; OUTI A3, OUTD AB, OTIR B3, OTDR BB --------
// INI: (HL) := in (C); OUTI: out (C) := (HL). HL steps by +1 or -1; B := B - 1. The repeating
// forms loop until B reaches 0 after a decrement (B = 0 at the start gives 256 transfers); every
// transfer is a real port access with its side effects (an OTIR to the paging port changes what
// later source bytes read). F is replaced whole: Z := B is 0, N set, every other bit 0, C
// included (the Z80 manual leaves C unchanged and S, H and P/V undefined).

inline void setBlockIoFlags() { regs.f = uint8_t((regs.b == 0 ? flagZ : 0) | flagN); }

template <int Step, bool Repeat>
void blockInput() {
    do {
        uint16_t address = hl();
        writeByte(address, portIn(regs.c));
        setHl(uint16_t(address + Step));
        regs.b = uint8_t(regs.b - 1);
    } while (Repeat && regs.b != 0);
    setBlockIoFlags();
}

template <int Step, bool Repeat>
void blockOutput() {
    do {
        uint16_t address = hl();
        uint8_t v = readByte(address);
        setHl(uint16_t(address + Step));
        portOut(regs.c, v);
        regs.b = uint8_t(regs.b - 1);
    } while (Repeat && regs.b != 0);
    setBlockIoFlags();
}

// Block instructions: 101 r d 0 kk, r = repeat, d = direction (0 up, 1 down), kk = kind
// (0 load, 1 compare, 2 input, 3 output).
template <unsigned Op>
constexpr Handler blockInstruction() {
    constexpr int step = (Op & 0x08) ? -1 : 1;
    constexpr bool repeat = Op & 0x10;
    constexpr unsigned kind = Op & 3;
    if constexpr (kind == 0) return &blockLoad<step, repeat>;
    else if constexpr (kind == 1) return &blockCompare<step, repeat>;
    else if constexpr (kind == 2) return &blockInput<step, repeat>;
    else return &blockOutput<step, repeat>;
}

struct EdPicker {
    template <unsigned Op>
    static constexpr Handler pick() {
        constexpr unsigned x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7;
        constexpr unsigned p = y >> 1, q = y & 1;

        if constexpr (x == 1 && y != 6 && z == 0) return &inputRegister<y>;
        else if constexpr (x == 1 && y != 6 && z == 1) return &outputRegister<y>;
        else if constexpr (x == 1 && z == 2 && q == 0) return &subtractPairWithCarry<p>;
        else if constexpr (x == 1 && z == 2) return &addPairWithCarry<p>;
        else if constexpr (x == 1 && z == 3 && p != 2 && q == 0) return &storePairAbsolute<p>;
        else if constexpr (x == 1 && z == 3 && p != 2) return &loadPairAbsolute<p>;
        else if constexpr (Op == 0x44) return &negate;
        else if constexpr (Op == 0x45 || Op == 0x4D) return &returnFromInterrupt;
        else if constexpr (Op == 0x46) return &setInterruptMode<0>;
        else if constexpr (Op == 0x56) return &setInterruptMode<1>;
        else if constexpr (Op == 0x5E) return &setInterruptMode<2>;
        else if constexpr (Op == 0x47) return &loadIA;
        else if constexpr (Op == 0x4F) return &noOperation;  // LD R,A
        else if constexpr (Op == 0x57) return &loadAI;
        else if constexpr (Op == 0x5F) return &loadAR;
        else if constexpr (Op == 0x67) return &rotateDigitRight;
        else if constexpr (Op == 0x6F) return &rotateDigitLeft;
        else if constexpr (x == 2 && y >= 4 && z < 4) return blockInstruction<Op>();
        else return &illegalOpcode;
    }
};

}  // namespace

constinit const HandlerTable edTable = buildTable<EdPicker, TableEntry::PastOpcode>();
