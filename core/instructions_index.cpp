// Index-register instructions: the DD (IX) and FD (IY) tables, one family set instantiated twice.
//
// Second byte: x = bits 7-6, y = bits 5-3, z = bits 2-0, p = bits 5-4, q = bit 3. Every family
// takes the index register as its first template argument (false IX, true IY), so each FD
// handler is the DD handler's twin on IY. When a handler runs, PC and fetchPointer stand after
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
#include "core/operands.h"

namespace {

template <bool UseIy>
inline uint16_t& indexRegister() {
    if constexpr (UseIy) return regs.iy;
    else return regs.ix;
}

// Fetches the displacement and returns the effective address.
template <bool UseIy>
inline uint16_t indexedAddress() { return displaced(indexRegister<UseIy>(), fetchByte()); }

// ---- 16-bit loads, increments and stack -----------------------------------------------------
// LD IX,nn 21; LD (nn),IX 22; LD IX,(nn) 2A; INC IX 23; DEC IX 2B; LD SP,IX F9; POP IX E1;
// PUSH IX E5; EX (SP),IX E3 (SP unchanged; the word is read through the map, written into RAM).
// Flags unchanged.

template <bool UseIy>
void loadIndexImmediate() { indexRegister<UseIy>() = fetchWord(); }

template <bool UseIy>
void storeIndexAbsolute() { writeWord(fetchWord(), indexRegister<UseIy>()); }

template <bool UseIy>
void loadIndexAbsolute() { indexRegister<UseIy>() = readWord(fetchWord()); }

template <bool UseIy>
void incrementIndex() { ++indexRegister<UseIy>(); }

template <bool UseIy>
void decrementIndex() { --indexRegister<UseIy>(); }

template <bool UseIy>
void loadSpIndex() { regs.sp = indexRegister<UseIy>(); }

template <bool UseIy>
void popIndex() { indexRegister<UseIy>() = popWord(); }

template <bool UseIy>
void pushIndex() { pushWord(indexRegister<UseIy>()); }

template <bool UseIy>
void exchangeStackIndex() {
    uint16_t top = readWord(regs.sp);
    writeWord(regs.sp, indexRegister<UseIy>());
    indexRegister<UseIy>() = top;
}

// ---- JP (IX): E9 -------------------------------------------------------------------------------
// PC := IX, fetching there through the map. Flags unchanged.

template <bool UseIy>
void jumpIndex() { jumpTo(indexRegister<UseIy>()); }

// ---- ADD IX,rr: 00 pp1 001 (BC, DE, IX, SP) ---------------------------------------------------
// add16: C the carry out of bit 15, N cleared, S, Z, H, P/V and bits 5 and 3 kept (the Z80 sets
// H from bit 11).

template <bool UseIy, unsigned P>
uint16_t indexPairOperand() {
    if constexpr (P == 2) return indexRegister<UseIy>();
    else return pairWithSp<P>();
}

template <bool UseIy, unsigned P>
void addIndexPair() {
    indexRegister<UseIy>() = add16(indexRegister<UseIy>(), indexPairOperand<UseIy, P>());
}

// ---- 8-bit access at (IX+d) -------------------------------------------------------------------
// LD r,(IX+d): 01 yyy 110 d; LD (IX+d),r: 01 110 zzz d; LD (IX+d),n: 36 d n (d before n);
// flags unchanged. INC (IX+d) 34 d, DEC (IX+d) 35 d: inc8/dec8, C kept. ALU A,(IX+d):
// 10 yyy 110 d (ADD, ADC, SUB, SBC, AND, XOR, OR, CP): the flags of the operation.

template <bool UseIy, unsigned Y>
void loadRegisterIndexed() { reg8<Y>() = readByte(indexedAddress<UseIy>()); }

template <bool UseIy, unsigned Z>
void storeIndexedRegister() { writeByte(indexedAddress<UseIy>(), reg8<Z>()); }

template <bool UseIy>
void storeIndexedImmediate() {
    uint16_t address = indexedAddress<UseIy>();
    writeByte(address, fetchByte());
}

template <bool UseIy>
void incrementIndexed() {
    uint16_t address = indexedAddress<UseIy>();
    writeByte(address, inc8(readByte(address)));
}

template <bool UseIy>
void decrementIndexed() {
    uint16_t address = indexedAddress<UseIy>();
    writeByte(address, dec8(readByte(address)));
}

template <bool UseIy, unsigned Y>
void aluIndexed() { aluOperation<Y>(readByte(indexedAddress<UseIy>())); }

// ---- indexed bit group: CB d xx ---------------------------------------------------------------
// The displacement comes before the sub-opcode; ea is formed first, then the sub-opcode picks
// the operation from one table of 256 (the only decoding done at run time). Sub-opcodes with
// z = 6 act as CB on (HL) at ea: rotates and shifts 00 yyy 110 (shiftFlags; y = 6 is the
// undocumented SLL, illegal), BIT 01 bbb 110 (bit8, read only), RES 10 bbb 110 and SET 11 bbb 110
// (flags unchanged). Results are written into RAM at ea & 0x7FFF. Every other sub-opcode is
// illegal and changes nothing.

using IndexedBitHandler = void (*)(uint16_t address);

template <unsigned Y>
void shiftIndexed(uint16_t address) { writeByte(address, shiftOperation<Y>(readByte(address))); }

template <unsigned B>
void testBitIndexed(uint16_t address) { bit8(B, readByte(address)); }

template <unsigned B>
void resetBitIndexed(uint16_t address) {
    writeByte(address, uint8_t(readByte(address) & ~(1u << B)));
}

template <unsigned B>
void setBitIndexed(uint16_t address) {
    writeByte(address, uint8_t(readByte(address) | 1u << B));
}

void illegalIndexedBit(uint16_t) { illegalOpcode(); }

template <unsigned Sub>
constexpr IndexedBitHandler pickIndexedBit() {
    constexpr unsigned x = Sub >> 6, y = (Sub >> 3) & 7, z = Sub & 7;
    if constexpr (z != 6) return &illegalIndexedBit;
    else if constexpr (x == 0 && y == 6) return &illegalIndexedBit;
    else if constexpr (x == 0) return &shiftIndexed<y>;
    else if constexpr (x == 1) return &testBitIndexed<y>;
    else if constexpr (x == 2) return &resetBitIndexed<y>;
    else return &setBitIndexed<y>;
}

template <std::size_t... Subs>
constexpr std::array<IndexedBitHandler, 256> buildIndexedBitTable(std::index_sequence<Subs...>) {
    return {pickIndexedBit<Subs>()...};
}

constinit const std::array<IndexedBitHandler, 256> indexedBitTable =
    buildIndexedBitTable(std::make_index_sequence<256>{});

template <bool UseIy>
void indexedBitGroup() {
    uint16_t address = indexedAddress<UseIy>();
    indexedBitTable[fetchByte()](address);
}

// ---- the DD and FD tables ---------------------------------------------------------------------
// A second DD or FD restarts the instruction at that prefix; every opcode without an index form
// (HALT 76 included) is illegal.

template <bool UseIy>
struct IndexPicker {
    template <unsigned Op>
    static constexpr Handler pick() {
        constexpr unsigned x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7;
        constexpr unsigned p = y >> 1, q = y & 1;

        if constexpr (Op == 0xDD || Op == 0xFD) return &restartPrefix;
        else if constexpr (x == 0 && z == 1 && q == 1) return &addIndexPair<UseIy, p>;
        else if constexpr (Op == 0x21) return &loadIndexImmediate<UseIy>;
        else if constexpr (Op == 0x22) return &storeIndexAbsolute<UseIy>;
        else if constexpr (Op == 0x23) return &incrementIndex<UseIy>;
        else if constexpr (Op == 0x2A) return &loadIndexAbsolute<UseIy>;
        else if constexpr (Op == 0x2B) return &decrementIndex<UseIy>;
        else if constexpr (Op == 0x34) return &incrementIndexed<UseIy>;
        else if constexpr (Op == 0x35) return &decrementIndexed<UseIy>;
        else if constexpr (Op == 0x36) return &storeIndexedImmediate<UseIy>;

        else if constexpr (Op == 0x76) return &illegalOpcode;  // HALT has no index form
        else if constexpr (x == 1 && z == 6) return &loadRegisterIndexed<UseIy, y>;
        else if constexpr (x == 1 && y == 6) return &storeIndexedRegister<UseIy, z>;

        else if constexpr (x == 2 && z == 6) return &aluIndexed<UseIy, y>;

        else if constexpr (Op == 0xCB) return &indexedBitGroup<UseIy>;
        else if constexpr (Op == 0xE1) return &popIndex<UseIy>;
        else if constexpr (Op == 0xE3) return &exchangeStackIndex<UseIy>;
        else if constexpr (Op == 0xE5) return &pushIndex<UseIy>;
        else if constexpr (Op == 0xE9) return &jumpIndex<UseIy>;
        else if constexpr (Op == 0xF9) return &loadSpIndex<UseIy>;
        else return &illegalOpcode;
    }
};

}  // namespace

constinit const HandlerTable ddTable =
    buildTable<IndexPicker<false>, TableEntry::PastOpcode>();
constinit const HandlerTable fdTable =
    buildTable<IndexPicker<true>, TableEntry::PastOpcode>();
