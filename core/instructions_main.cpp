// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Unprefixed instructions, jumps, calls and returns: the main table.
//
// Opcode fields: x = bits 7-6, y = bits 5-3, z = bits 2-0, p = bits 5-4, q = bit 3.
// Register codes (y, z): 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 6 (HL), 7 A. Every field is a template
// argument of the handler that the picker chooses, so nothing is decoded at run time.
// Memory: data reads through readByte/readWord/popWord (translated), writes through
// writeByte/writeWord/pushWord (always into RAM at address & 0x7FFF), PC loaded only by jumpTo.
#include <utility>

#include "core/alu.h"
#include "core/dispatch.h"
#include "core/io_bus.h"
#include "core/memory.h"
#include "core/operands.h"

namespace {

// ---- 8-bit loads ----------------------------------------------------------------------------
// LD r,r': 01 yyy zzz; LD r,(HL): 01 yyy 110; LD (HL),r: 01 110 zzz; LD r,n: 00 yyy 110;
// LD (HL),n: 36 n; LD A,(BC)/(DE): 0A/1A; LD (BC)/(DE),A: 02/12; LD A,(nn): 3A; LD (nn),A: 32.
// Flags unchanged. A store below 0x8000 lands in RAM; the ROM byte there reads as before.

template <unsigned Y, unsigned Z>
void loadRegisterRegister() {
    reg8<Y>() = reg8<Z>();
}

template <unsigned Y>
void loadRegisterMemory() {
    reg8<Y>() = readByte(hl());
}

template <unsigned Z>
void storeMemoryRegister() {
    writeByte(hl(), reg8<Z>());
}

template <unsigned Y>
void loadRegisterImmediate() {
    reg8<Y>() = fetchByte();
}

void storeMemoryImmediate() { writeByte(hl(), fetchByte()); }

template <unsigned P>
void loadAccumulatorIndirect() {
    regs.a = readByte(pairWithSp<P>());
}

template <unsigned P>
void storeAccumulatorIndirect() {
    writeByte(pairWithSp<P>(), regs.a);
}

void loadAccumulatorAbsolute() { regs.a = readByte(fetchWord()); }
void storeAccumulatorAbsolute() { writeByte(fetchWord(), regs.a); }

// ---- 16-bit loads ---------------------------------------------------------------------------
// LD rr,nn: 00 pp0 001 (BC, DE, HL, SP); LD HL,(nn): 2A; LD (nn),HL: 22; LD SP,HL: F9.
// Flags unchanged. Words at the last byte of a region follow readWord/writeWord.

template <unsigned P>
void loadPairImmediate() {
    setPairWithSp<P>(fetchWord());
}

void loadHlAbsolute() { setHl(readWord(fetchWord())); }
void storeHlAbsolute() { writeWord(fetchWord(), hl()); }
void loadSpHl() { regs.sp = hl(); }

// ---- stack ----------------------------------------------------------------------------------
// PUSH qq: 11 pp0 101; POP qq: 11 pp0 001 (BC, DE, HL, AF). Flags unchanged, except POP AF,
// which loads F whole (bits 5 and 3 included). Pushes land in RAM; pops below 0x8000 read ROM.

template <unsigned P>
void pushPair() {
    pushWord(pairWithAf<P>());
}

template <unsigned P>
void popPair() {
    setPairWithAf<P>(popWord());
}

// ---- exchanges ------------------------------------------------------------------------------
// EX AF,AF': 08; EXX: D9 (BC, DE, HL with their alternates; AF untouched); EX DE,HL: EB;
// EX (SP),HL: E3 (SP unchanged; the word is read through the map and written into RAM).
// Flags unchanged, except that EX AF,AF' brings in F'.

void exchangeAfAlternate() {
    std::swap(regs.a, regs.aAlt);
    std::swap(regs.f, regs.fAlt);
}

void exchangeAlternateSet() {
    std::swap(regs.b, regs.bAlt);
    std::swap(regs.c, regs.cAlt);
    std::swap(regs.d, regs.dAlt);
    std::swap(regs.e, regs.eAlt);
    std::swap(regs.h, regs.hAlt);
    std::swap(regs.l, regs.lAlt);
}

void exchangeDeHl() {
    std::swap(regs.d, regs.h);
    std::swap(regs.e, regs.l);
}

void exchangeStackHl() {
    uint16_t top = readWord(regs.sp);
    writeWord(regs.sp, hl());
    setHl(top);
}

// ---- 8-bit arithmetic and logic -------------------------------------------------------------
// ALU A,r: 10 yyy zzz; ALU A,(HL): 10 yyy 110; ALU A,n: 11 yyy 110 n.
// y: ADD, ADC, SUB, SBC, AND, XOR, OR, CP. The same flag operation for every operand source.

template <unsigned Y, unsigned Z>
void aluRegister() {
    aluOperation<Y>(reg8<Z>());
}

template <unsigned Y>
void aluMemory() {
    aluOperation<Y>(readByte(hl()));
}

template <unsigned Y>
void aluImmediate() {
    aluOperation<Y>(fetchByte());
}

// ---- 8-bit increment and decrement ----------------------------------------------------------
// INC r: 00 yyy 100; DEC r: 00 yyy 101; (HL) for y = 6. Flags by inc8/dec8 (C kept).
// INC/DEC (HL) below 0x8000 read the ROM byte and store the result into RAM.

template <unsigned Y>
void incrementRegister() {
    reg8<Y>() = inc8(reg8<Y>());
}

template <unsigned Y>
void decrementRegister() {
    reg8<Y>() = dec8(reg8<Y>());
}

void incrementMemory() {
    uint16_t address = hl();
    writeByte(address, inc8(readByte(address)));
}

void decrementMemory() {
    uint16_t address = hl();
    writeByte(address, dec8(readByte(address)));
}

// ---- 16-bit arithmetic ----------------------------------------------------------------------
// INC rr: 00 pp0 011; DEC rr: 00 pp1 011 (BC, DE, HL, SP); flags unchanged.
// ADD HL,rr: 00 pp1 001; flags by add16: C from bit 15, N cleared, H left unchanged (the Z80
// sets H from bit 11), S, Z, P/V and bits 5 and 3 kept.

template <unsigned P>
void incrementPair() {
    setPairWithSp<P>(uint16_t(pairWithSp<P>() + 1));
}

template <unsigned P>
void decrementPair() {
    setPairWithSp<P>(uint16_t(pairWithSp<P>() - 1));
}

template <unsigned P>
void addHlPair() {
    setHl(add16(hl(), pairWithSp<P>()));
}

// ---- accumulator and flag instructions ------------------------------------------------------
// RLCA 07, RRCA 0F, RLA 17, RRA 1F, DAA 27, CPL 2F, SCF 37, CCF 3F: 00 yyy 111.
// The operations of core/alu.h serve directly as handlers; their departures from the manual
// (bits 5 and 3 never copied, CCF keeps H, DAA's own H and borrow) are described there.

template <unsigned Y>
constexpr Handler accumulatorOperation() {
    constexpr Handler handlers[8] = {&rotateLeftCircularA, &rotateRightCircularA, &rotateLeftA,
                                     &rotateRightA,        &decimalAdjust,        &complementA,
                                     &setCarryFlag,        &complementCarryFlag};
    return handlers[Y];
}

// ---- input and output -----------------------------------------------------------------------
// OUT (n),A: D3 n; IN A,(n): DB n. The port number is n alone. Flags unchanged.
// An OUT to the paging port does not move the fetch position: code goes on from the old page
// until the next jump.

void outputImmediate() { portOut(fetchByte(), regs.a); }
void inputImmediate() { regs.a = portIn(fetchByte()); }

// ---- jumps ----------------------------------------------------------------------------------
// JP nn: C3; JP cc,nn: 11 ccc 010; JP (HL): E9. JR d: 18; JR cc,d: 001 cc 000 (NZ, Z, NC, C);
// DJNZ d: 10 (B decremented, flags unchanged). The target of a relative jump is the address
// after the displacement plus d (signed). A jump that is not taken skips its operand without
// reading it and still re-derives the fetch position with jumpTo, so code that falls through
// across a region boundary continues where the memory map says. No flag changes.
//
// The jumps, calls, returns and restarts are entered at their opcode byte and do not step over
// it (the picker returns them as selfStepping): they replace the fetch position, so the step
// would be a wasted store. They read their operands in place and count their addresses from the
// opcode.

// The address length bytes after the opcode's, and the operand word after the opcode.
inline uint16_t addressAfter(unsigned length) { return uint16_t(programCounter() + length); }
inline uint16_t operandWord() { return uint16_t(fetchPointer[1] | fetchPointer[2] << 8); }

void jumpAbsolute() { jumpTo(operandWord()); }

template <unsigned Cc>
void jumpAbsoluteIf() {
    if (condition<Cc>()) jumpTo(operandWord());
    else jumpTo(addressAfter(3));
}

void jumpHl() { jumpTo(hl()); }

void jumpRelative() { jumpTo(displaced(addressAfter(2), fetchPointer[1])); }

template <unsigned Cc>
void jumpRelativeIf() {
    if (condition<Cc>()) jumpRelative();
    else jumpTo(addressAfter(2));
}

void decrementJumpNonZero() {
    if (--regs.b) jumpRelative();
    else jumpTo(addressAfter(2));
}

// ---- calls, returns and restarts ------------------------------------------------------------
// CALL nn: CD; CALL cc,nn: 11 ccc 100; RET: C9; RET cc: 11 ccc 000; RST p: 11 ppp 111 (p = 8y).
// CALL pushes the address after its three bytes, RST the address after its byte; pushes land in
// RAM, returns read the stack through the map (a stack below 0x8000 returns through ROM).
// CALL cc not taken skips its operand without touching the stack; RET cc not taken does
// nothing but step over its opcode. RST continues in ROM page 0 whatever page is selected. No
// flag changes. Entered at the opcode byte, as the jumps.

void callAbsolute() {
    uint16_t target = operandWord();
    pushWord(addressAfter(3));
    jumpTo(target);
}

template <unsigned Cc>
void callAbsoluteIf() {
    if (condition<Cc>()) callAbsolute();
    else jumpTo(addressAfter(3));
}

void returnFromCall() { jumpTo(popWord()); }

template <unsigned Cc>
void returnIf() {
    if (condition<Cc>()) returnFromCall();
    else ++fetchPointer;
}

template <uint16_t Target>
void restart() {
    pushWord(addressAfter(1));
    jumpTo(Target);
}

// ---- the table, by the x/y/z chart ----------------------------------------------------------

struct MainPicker {
    template <unsigned Op>
    static constexpr PickedHandler pick() {
        constexpr unsigned x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7;
        constexpr unsigned p = y >> 1, q = y & 1;
        // x = 0
        if constexpr (Op == 0x00) return &noOperation;
        else if constexpr (Op == 0x08) return &exchangeAfAlternate;
        else if constexpr (Op == 0x10) return selfStepping(&decrementJumpNonZero);
        else if constexpr (Op == 0x18) return selfStepping(&jumpRelative);
        else if constexpr (x == 0 && z == 0) return selfStepping(&jumpRelativeIf<y - 4>);
        else if constexpr (x == 0 && z == 1 && q == 0) return &loadPairImmediate<p>;
        else if constexpr (x == 0 && z == 1) return &addHlPair<p>;
        else if constexpr (Op == 0x22) return &storeHlAbsolute;
        else if constexpr (Op == 0x2A) return &loadHlAbsolute;
        else if constexpr (Op == 0x32) return &storeAccumulatorAbsolute;
        else if constexpr (Op == 0x3A) return &loadAccumulatorAbsolute;
        else if constexpr (x == 0 && z == 2 && q == 0) return &storeAccumulatorIndirect<p>;
        else if constexpr (x == 0 && z == 2) return &loadAccumulatorIndirect<p>;
        else if constexpr (x == 0 && z == 3 && q == 0) return &incrementPair<p>;
        else if constexpr (x == 0 && z == 3) return &decrementPair<p>;
        else if constexpr (Op == 0x34) return &incrementMemory;
        else if constexpr (Op == 0x35) return &decrementMemory;
        else if constexpr (Op == 0x36) return &storeMemoryImmediate;
        else if constexpr (x == 0 && z == 4) return &incrementRegister<y>;
        else if constexpr (x == 0 && z == 5) return &decrementRegister<y>;
        else if constexpr (x == 0 && z == 6) return &loadRegisterImmediate<y>;
        else if constexpr (x == 0 && z == 7) return accumulatorOperation<y>();
        // x = 1
        else if constexpr (Op == 0x76) return selfStepping(&halt);
        else if constexpr (x == 1 && y == z) return &noOperation;
        else if constexpr (x == 1 && z == 6) return &loadRegisterMemory<y>;
        else if constexpr (x == 1 && y == 6) return &storeMemoryRegister<z>;
        else if constexpr (x == 1) return &loadRegisterRegister<y, z>;
        // x = 2
        else if constexpr (x == 2 && z == 6) return &aluMemory<y>;
        else if constexpr (x == 2) return &aluRegister<y, z>;
        // x = 3
        else if constexpr (z == 0) return selfStepping(&returnIf<y>);
        else if constexpr (z == 1 && q == 0) return &popPair<p>;
        else if constexpr (Op == 0xC9) return selfStepping(&returnFromCall);
        else if constexpr (Op == 0xD9) return &exchangeAlternateSet;
        else if constexpr (Op == 0xE9) return selfStepping(&jumpHl);
        else if constexpr (Op == 0xF9) return &loadSpHl;
        else if constexpr (z == 2) return selfStepping(&jumpAbsoluteIf<y>);
        else if constexpr (Op == 0xC3) return selfStepping(&jumpAbsolute);
        else if constexpr (Op == 0xCB) return selfStepping(&prefixCb);
        else if constexpr (Op == 0xD3) return &outputImmediate;
        else if constexpr (Op == 0xDB) return &inputImmediate;
        else if constexpr (Op == 0xE3) return &exchangeStackHl;
        else if constexpr (Op == 0xEB) return &exchangeDeHl;
        else if constexpr (Op == 0xF3) return selfStepping(&disableInterrupts);
        else if constexpr (Op == 0xFB) return selfStepping(&enableInterrupts);
        else if constexpr (z == 4) return selfStepping(&callAbsoluteIf<y>);
        else if constexpr (z == 5 && q == 0) return &pushPair<p>;
        else if constexpr (Op == 0xCD) return selfStepping(&callAbsolute);
        else if constexpr (Op == 0xDD) return selfStepping(&prefixDd);
        else if constexpr (Op == 0xED) return selfStepping(&prefixEd);
        else if constexpr (Op == 0xFD) return selfStepping(&prefixFd);
        else if constexpr (z == 6) return &aluImmediate<y>;
        else {
            static_assert(z == 7, "every main-table opcode has a handler");
            return selfStepping(&restart<uint16_t(y * 8)>);
        }
    }
};

}  // namespace

constinit const HandlerTable mainTable = buildTable<MainPicker, TableEntry::AtOpcode>();
