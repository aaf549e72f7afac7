// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The T-state tables, by the x/y/z chart of each dispatch table (see the instructions_*.cpp
// pickers): x = bits 7-6, y = bits 5-3, z = bits 2-0, p = bits 5-4, q = bit 3. A (HL) operand
// is register code 6. Every figure is the Z80 manual's.
#include "core/t_states.h"

#include <utility>

namespace {

constexpr InstructionTiming fixed(uint8_t tStates) { return {tStates, 0, TimingKind::Fixed, 0}; }
constexpr InstructionTiming of(TimingKind kind, uint8_t tStates = 0, uint8_t taken = 0,
                               uint8_t cc = 0) {
    return {tStates, taken, kind, cc};
}
constexpr InstructionTiming undocumented = fixed(0);

constexpr InstructionTiming mainTiming(unsigned op) {
    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    if (x == 0) {
        switch (z) {
        case 0:
            if (y == 0) return fixed(4);                                // NOP
            if (y == 1) return fixed(4);                                // EX AF,AF'
            if (y == 2) return of(TimingKind::DecrementJump, 8, 13);    // DJNZ d
            if (y == 3) return fixed(12);                               // JR d
            return of(TimingKind::Conditional, 7, 12, uint8_t(y - 4));  // JR cc,d
        case 1: return fixed(q == 0 ? 10 : 11);                         // LD rr,nn / ADD HL,rr
        case 2:
            if (p == 2) return fixed(16);  // LD (nn),HL / HL,(nn)
            if (p == 3) return fixed(13);  // LD (nn),A / A,(nn)
            return fixed(7);               // LD (BC),A ...
        case 3: return fixed(6);           // INC rr / DEC rr
        case 4:
        case 5: return fixed(y == 6 ? 11 : 4);  // INC/DEC r, (HL)
        case 6: return fixed(y == 6 ? 10 : 7);  // LD r,n / (HL),n
        default: return fixed(4);               // RLCA ... CCF
        }
    }
    if (x == 1) {
        if (op == 0x76) return of(TimingKind::Halt, 4);
        return fixed(y == 6 || z == 6 ? 7 : 4);  // LD r,r' / (HL)
    }
    if (x == 2) return fixed(z == 6 ? 7 : 4);  // ALU A,r / (HL)
    switch (z) {
    case 0: return of(TimingKind::Conditional, 5, 11, uint8_t(y));  // RET cc
    case 1:
        if (q == 0) return fixed(10);  // POP qq
        if (p == 0) return fixed(10);  // RET
        if (p == 1) return fixed(4);   // EXX
        if (p == 2) return fixed(4);   // JP (HL)
        return fixed(6);               // LD SP,HL
    case 2: return fixed(10);          // JP cc,nn (both)
    case 3:
        switch (y) {
        case 0: return fixed(10);  // JP nn
        case 1: return of(TimingKind::PrefixCb);
        case 2:
        case 3: return fixed(11);                             // OUT (n),A / IN A,(n)
        case 4: return fixed(19);                             // EX (SP),HL
        case 5: return fixed(4);                              // EX DE,HL
        case 6: return fixed(4);                              // DI
        default: return of(TimingKind::EnableInterrupts, 4);  // EI
        }
    case 4: return of(TimingKind::Conditional, 10, 17, uint8_t(y));  // CALL cc,nn
    case 5:
        if (q == 0) return fixed(11);  // PUSH qq
        if (p == 0) return fixed(17);  // CALL nn
        if (p == 2) return of(TimingKind::PrefixEd);
        return of(TimingKind::PrefixIndex);  // DD, FD
    case 6: return fixed(7);                 // ALU A,n
    default: return fixed(11);               // RST p
    }
}

constexpr InstructionTiming cbTiming(unsigned op) {
    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    if (x == 0 && y == 6) return undocumented;  // SLL
    if (z != 6) return fixed(8);
    return fixed(x == 1 ? 12 : 15);  // BIT b,(HL) / others
}

constexpr InstructionTiming edTiming(unsigned op) {
    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1;
    if (x == 2 && y >= 4 && z < 4) {
        if (y >= 6) return of(TimingKind::BlockRepeat, 16, 21);  // LDIR ... OTDR
        return fixed(16);                                        // LDI ... OUTD
    }
    if (x != 1) return undocumented;
    switch (z) {
    case 0:
    case 1: return y == 6 ? undocumented : fixed(12);     // IN r,(C) / OUT (C),r
    case 2: return fixed(15);                             // SBC/ADC HL,rr
    case 3: return p == 2 ? undocumented : fixed(20);     // LD (nn),rr / rr,(nn)
    case 4: return op == 0x44 ? fixed(8) : undocumented;  // NEG
    case 5:
        if (op == 0x45 || op == 0x4D) return of(TimingKind::ReturnFromInterrupt, 14);
        return undocumented;
    case 6: return op == 0x46 || op == 0x56 || op == 0x5E ? fixed(8) : undocumented;  // IM
    default:
        if (y < 4) return fixed(9);              // LD I,A ... LD A,R
        if (y == 4 || y == 5) return fixed(18);  // RRD, RLD
        return undocumented;
    }
}

constexpr InstructionTiming indexTiming(unsigned op) {
    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, q = y & 1;
    if (op == 0xDD || op == 0xFD) return fixed(4);     // the first prefix, dropped
    if (x == 0 && z == 1 && q == 1) return fixed(15);  // ADD IX,rr
    switch (op) {
    case 0x21: return fixed(14);  // LD IX,nn
    case 0x22:
    case 0x2A: return fixed(20);  // LD (nn),IX / IX,(nn)
    case 0x23:
    case 0x2B: return fixed(10);  // INC IX / DEC IX
    case 0x34:
    case 0x35: return fixed(23);  // INC/DEC (IX+d)
    case 0x36: return fixed(19);  // LD (IX+d),n
    case 0x76: return undocumented;
    case 0xCB: return of(TimingKind::IndexedBit);
    case 0xE1: return fixed(14);  // POP IX
    case 0xE3: return fixed(23);  // EX (SP),IX
    case 0xE5: return fixed(15);  // PUSH IX
    case 0xE9: return fixed(8);   // JP (IX)
    case 0xF9: return fixed(10);  // LD SP,IX
    default: break;
    }
    if (x == 1 && (z == 6 || y == 6)) return fixed(19);  // LD r,(IX+d) / (IX+d),r
    if (x == 2 && z == 6) return fixed(19);              // ALU A,(IX+d)
    return undocumented;
}

constexpr InstructionTiming indexedBitTiming(unsigned op) {
    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    if (z != 6 || (x == 0 && y == 6)) return undocumented;
    return fixed(x == 1 ? 20 : 23);  // BIT / the others
}

template <std::size_t... Ops>
constexpr TimingTable buildTimings(InstructionTiming (*timing)(unsigned),
                                   std::index_sequence<Ops...>) {
    return {timing(Ops)...};
}
constexpr TimingTable buildTimings(InstructionTiming (*timing)(unsigned)) {
    return buildTimings(timing, std::make_index_sequence<256>{});
}

constexpr std::array<uint8_t, 256> fixedTStates(const TimingTable& timings) {
    std::array<uint8_t, 256> costs{};
    for (unsigned op = 0; op < 256; ++op)
        if (timings[op].kind == TimingKind::Fixed) costs[op] = timings[op].tStates;
    return costs;
}

}  // namespace

constinit const TimingTable mainTimings = buildTimings(mainTiming);
constinit const TimingTable cbTimings = buildTimings(cbTiming);
constinit const TimingTable edTimings = buildTimings(edTiming);
constinit const TimingTable indexTimings = buildTimings(indexTiming);
constinit const TimingTable indexedBitTimings = buildTimings(indexedBitTiming);
constinit const std::array<uint8_t, 256> mainFixedTStates = fixedTStates(buildTimings(mainTiming));
