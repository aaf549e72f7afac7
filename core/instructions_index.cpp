// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Index-register instructions: the DD (IX) and FD (IY) tables, one family set instantiated twice.
//
// Second byte: x = bits 7-6, y = bits 5-3, z = bits 2-0, p = bits 5-4, q = bit 3. Every family
// takes the index register as its first template argument (IndexRegister::Ix or ::Iy), so each
// FD handler is the DD handler's twin on IY. When a handler runs, PC and fetchPointer stand after
// the second byte; a displacement d follows it as a signed byte, and the effective address
// ea = (index + d) wraps modulo 0x10000 at both ends and may lie in ROM: reads translate, writes
// land in RAM at ea & 0x7FFF.
// Flags are those of the unprefixed counterpart on HL or (HL). H and L in the loads and stores
// with (IX+d) are the real H and L. Departures from the Z80: the undocumented forms (the 8-bit
// halves IXH/IXL, a prefix in front of an opcode it does not change, DD ED, and in the indexed
// bit group every sub-opcode whose low three bits are not 6, and 30-37) are illegal.
#include <array>
#include <utility>

#include "core/alu.h"
#include "core/dispatch.h"
#include "core/memory.h"
#include "core/memory_bit_operations.h"
#include "core/operands.h"

namespace {

enum class IndexRegister { Ix, Iy };

template <IndexRegister Index>
inline uint16_t& indexRegister() {
    if constexpr (Index == IndexRegister::Iy) return regs.iy;
    else return regs.ix;
}

// Fetches the displacement and returns the effective address.
template <IndexRegister Index>
inline uint16_t indexedAddress() {
    return displaced(indexRegister<Index>(), fetchByte());
}

// ---- 16-bit loads, increments and stack -----------------------------------------------------
// LD IX,nn 21; LD (nn),IX 22; LD IX,(nn) 2A; INC IX 23; DEC IX 2B; LD SP,IX F9; POP IX E1;
// PUSH IX E5; EX (SP),IX E3 (SP unchanged; the word is read through the map, written into RAM).
// Flags unchanged.

template <IndexRegister Index>
void loadIndexImmediate() {
    indexRegister<Index>() = fetchWord();
}

template <IndexRegister Index>
void storeIndexAbsolute() {
    writeWord(fetchWord(), indexRegister<Index>());
}

template <IndexRegister Index>
void loadIndexAbsolute() {
    indexRegister<Index>() = readWord(fetchWord());
}

template <IndexRegister Index>
void incrementIndex() {
    ++indexRegister<Index>();
}

template <IndexRegister Index>
void decrementIndex() {
    --indexRegister<Index>();
}

template <IndexRegister Index>
void loadSpIndex() {
    regs.sp = indexRegister<Index>();
}

template <IndexRegister Index>
void popIndex() {
    indexRegister<Index>() = popWord();
}

template <IndexRegister Index>
void pushIndex() {
    pushWord(indexRegister<Index>());
}

template <IndexRegister Index>
void exchangeStackIndex() {
    uint16_t top = readWord(regs.sp);
    writeWord(regs.sp, indexRegister<Index>());
    indexRegister<Index>() = top;
}

// ---- JP (IX): E9 -------------------------------------------------------------------------------
// PC := IX, fetching there through the map. Flags unchanged.

template <IndexRegister Index>
void jumpIndex() {
    jumpTo(indexRegister<Index>());
}

// ---- ADD IX,rr: 00 pp1 001 (BC, DE, IX, SP) ---------------------------------------------------
// add16: C the carry out of bit 15, N cleared, S, Z, H, P/V and bits 5 and 3 kept (the Z80 sets
// H from bit 11).

template <IndexRegister Index, unsigned P>
uint16_t indexPairOperand() {
    if constexpr (P == 2) return indexRegister<Index>();
    else return pairWithSp<P>();
}

template <IndexRegister Index, unsigned P>
void addIndexPair() {
    indexRegister<Index>() = add16(indexRegister<Index>(), indexPairOperand<Index, P>());
}

// ---- 8-bit access at (IX+d) -------------------------------------------------------------------
// LD r,(IX+d): 01 yyy 110 d; LD (IX+d),r: 01 110 zzz d; LD (IX+d),n: 36 d n (d before n);
// flags unchanged. INC (IX+d) 34 d, DEC (IX+d) 35 d: inc8/dec8, C kept. ALU A,(IX+d):
// 10 yyy 110 d (ADD, ADC, SUB, SBC, AND, XOR, OR, CP): the flags of the operation.

template <IndexRegister Index, unsigned Y>
void loadRegisterIndexed() {
    reg8<Y>() = readByte(indexedAddress<Index>());
}

template <IndexRegister Index, unsigned Z>
void storeIndexedRegister() {
    writeByte(indexedAddress<Index>(), reg8<Z>());
}

template <IndexRegister Index>
void storeIndexedImmediate() {
    uint16_t address = indexedAddress<Index>();
    writeByte(address, fetchByte());
}

template <IndexRegister Index>
void incrementIndexed() {
    uint16_t address = indexedAddress<Index>();
    writeByte(address, inc8(readByte(address)));
}

template <IndexRegister Index>
void decrementIndexed() {
    uint16_t address = indexedAddress<Index>();
    writeByte(address, dec8(readByte(address)));
}

template <IndexRegister Index, unsigned Y>
void aluIndexed() {
    aluOperation<Y>(readByte(indexedAddress<Index>()));
}

// ---- indexed bit group: CB d xx ---------------------------------------------------------------
// The displacement comes before the sub-opcode; ea is formed first, then the sub-opcode picks
// the operation from one table of 256 (the only decoding done at run time). Sub-opcodes with
// z = 6 act as CB on (HL) at ea, with the operations of core/memory_bit_operations.h (SLL,
// 36, illegal). Every other sub-opcode is illegal and changes nothing.

void illegalIndexedBit(uint16_t) { illegalOpcode(); }

template <unsigned Sub>
constexpr MemoryBitOperation pickIndexedBit() {
    if constexpr ((Sub & 7) != memoryAtHl || Sub >> 3 == 6) return &illegalIndexedBit;  // SLL
    else return pickMemoryBitOperation<Sub>();
}

template <std::size_t... Subs>
constexpr std::array<MemoryBitOperation, 256> buildIndexedBitTable(std::index_sequence<Subs...>) {
    return {pickIndexedBit<Subs>()...};
}

constinit const std::array<MemoryBitOperation, 256> indexedBitTable =
    buildIndexedBitTable(std::make_index_sequence<256>{});

template <IndexRegister Index>
void indexedBitGroup() {
    uint16_t address = indexedAddress<Index>();
    indexedBitTable[fetchByte()](address);
}

// ---- the DD and FD tables ---------------------------------------------------------------------
// A second DD or FD restarts the instruction at that prefix; every opcode without an index form
// (HALT 76 included) is illegal.

template <IndexRegister Index>
struct IndexPicker {
    template <unsigned Op>
    static constexpr Handler pick() {
        constexpr unsigned x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7;
        constexpr unsigned p = y >> 1, q = y & 1;

        if constexpr (Op == 0xDD || Op == 0xFD) return &restartPrefix;
        else if constexpr (x == 0 && z == 1 && q == 1) return &addIndexPair<Index, p>;
        else if constexpr (Op == 0x21) return &loadIndexImmediate<Index>;
        else if constexpr (Op == 0x22) return &storeIndexAbsolute<Index>;
        else if constexpr (Op == 0x23) return &incrementIndex<Index>;
        else if constexpr (Op == 0x2A) return &loadIndexAbsolute<Index>;
        else if constexpr (Op == 0x2B) return &decrementIndex<Index>;
        else if constexpr (Op == 0x34) return &incrementIndexed<Index>;
        else if constexpr (Op == 0x35) return &decrementIndexed<Index>;
        else if constexpr (Op == 0x36) return &storeIndexedImmediate<Index>;

        else if constexpr (Op == 0x76) return &illegalOpcode;  // HALT has no index form
        else if constexpr (x == 1 && z == 6) return &loadRegisterIndexed<Index, y>;
        else if constexpr (x == 1 && y == 6) return &storeIndexedRegister<Index, z>;

        else if constexpr (x == 2 && z == 6) return &aluIndexed<Index, y>;

        else if constexpr (Op == 0xCB) return &indexedBitGroup<Index>;
        else if constexpr (Op == 0xE1) return &popIndex<Index>;
        else if constexpr (Op == 0xE3) return &exchangeStackIndex<Index>;
        else if constexpr (Op == 0xE5) return &pushIndex<Index>;
        else if constexpr (Op == 0xE9) return &jumpIndex<Index>;
        else if constexpr (Op == 0xF9) return &loadSpIndex<Index>;
        else return &illegalOpcode;
    }
};

}  // namespace

bool indexedBitOperationIllegal(uint8_t sub) { return indexedBitTable[sub] == &illegalIndexedBit; }

constinit const HandlerTable ddTable =
    buildTable<IndexPicker<IndexRegister::Ix>, TableEntry::PastOpcode>();
constinit const HandlerTable fdTable =
    buildTable<IndexPicker<IndexRegister::Iy>, TableEntry::PastOpcode>();
