// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The processor's register block: 26 bytes, laid out exactly as the register slot of the
// state file (byte registers in the order F, A, C, B, E, D, L, H; 16-bit words little-endian).
// There is no R register, no IFF2 and no cycle counter.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the register block and the state file are little-endian images");

struct RegisterBlock {
    uint8_t f, a, c, b, e, d, l, h;
    uint16_t ix, iy, pc, sp;
    uint8_t fAlt, aAlt, cAlt, bAlt, eAlt, dAlt, lAlt, hAlt;
    uint8_t interruptByte;  // bit 0 IFF1, bits 1-2 interrupt mode
    uint8_t i;
};
static_assert(sizeof(RegisterBlock) == 26);
static_assert(offsetof(RegisterBlock, ix) == 8 && offsetof(RegisterBlock, sp) == 14);
static_assert(offsetof(RegisterBlock, interruptByte) == 24 && offsetof(RegisterBlock, i) == 25);

extern RegisterBlock regs;

inline constexpr uint8_t iff1Bit = 0x01;
inline constexpr uint8_t interruptModeMask = 0x06;

inline uint16_t makeWord(uint8_t high, uint8_t low) { return uint16_t(high << 8 | low); }

inline uint16_t af() { return makeWord(regs.a, regs.f); }
inline uint16_t bc() { return makeWord(regs.b, regs.c); }
inline uint16_t de() { return makeWord(regs.d, regs.e); }
inline uint16_t hl() { return makeWord(regs.h, regs.l); }

inline void setAf(uint16_t v) {
    regs.f = uint8_t(v);
    regs.a = uint8_t(v >> 8);
}
inline void setBc(uint16_t v) {
    regs.c = uint8_t(v);
    regs.b = uint8_t(v >> 8);
}
inline void setDe(uint16_t v) {
    regs.e = uint8_t(v);
    regs.d = uint8_t(v >> 8);
}
inline void setHl(uint16_t v) {
    regs.l = uint8_t(v);
    regs.h = uint8_t(v >> 8);
}

inline bool iff1() { return regs.interruptByte & iff1Bit; }
