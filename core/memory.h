// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The memory map and the fetch model.
//
// Reads translate: 0x0000-0x3FFF ROM page 0, 0x4000-0x7FFF the ROM page in romPage,
// 0x8000-0xFFFF RAM. Every write goes to ram[address & 0x7FFF] without a test, so writes to
// ROM addresses land in RAM and the ROM bytes stay as they are.
//
// Instruction bytes are read from fetchPointer, which only jumpTo sets: code that runs on
// sequentially reads consecutive bytes of the same array whatever the memory map says, until
// it runs off the end of that array; only then is the map consulted again (at PC).
//
// RAM writes are relaxed atomic byte stores (plain moves on the host) so that the window
// thread may read the display memory while the processor runs, free of data races.

#include <atomic>
#include <cstdint>

#include "core/registers.h"
#include "core/state_image.h"

inline constexpr uint32_t romPageSize = 0x4000;
inline constexpr uint32_t romSize = 8 * romPageSize;

extern uint8_t romImage[romSize];

// The longest instruction (DD CB d op, ED 43 nn, DD 36 d n, ...) is four bytes.
inline constexpr unsigned maxInstructionLength = 4;

extern const uint8_t* fetchPointer;  // next instruction byte
// While fetchPointer lies below this limit, the array it reads holds every byte of the next
// instruction, so handlers fetch their operands without a test; from the limit on, the run loop
// executes the instruction through executeAtArrayEnd (core/run_loop.cpp), which assembles its
// bytes as the fetch model reads them across the end of the array.
extern const uint8_t* fetchLimit;
// PC is not counted per fetched byte: it is the fetch position's distance from this origin
// (the host address that PC 0 would have in the array being fetched from), modulo 0x10000.
// regs.pc is brought up to date when the run loop returns or sleeps and after stepCpu.
extern uintptr_t fetchOrigin;

// Each region's origin: the host address that its Z80 address 0 would have. RAM's and ROM page
// 0's are fixed; 0x4000-0x7FFF follows romPage. Translating is adding the address to the origin,
// done on integers, since an origin may lie outside its array.
inline uintptr_t ramOrigin() { return reinterpret_cast<uintptr_t>(ram) - 0x8000; }
inline uintptr_t romOrigin(uint16_t address) {
    uintptr_t origin = reinterpret_cast<uintptr_t>(romImage);
    if (address & 0x4000) origin += (uintptr_t(romPage & 7u) - 1) * romPageSize;
    return origin;
}

inline const uint8_t* translateRead(uint16_t address) {
    uintptr_t origin = address & 0x8000 ? ramOrigin() : romOrigin(address);
    return reinterpret_cast<const uint8_t*>(origin + address);
}

inline uint8_t readByte(uint16_t address) { return *translateRead(address); }

// A word whose low byte is the last byte of RAM or of the ROM image takes its high byte from
// the map at address + 1; every other word takes it from the next byte of the same array.
uint16_t readWordAtRegionEnd(uint16_t address);

inline uint16_t readWord(uint16_t address) {
    // The last byte of a 16 KB region, tested as address + 1 being a region's first: one
    // instruction fewer.
    if ((uint16_t(address + 1) & 0x3FFF) == 0) [[unlikely]]
        return readWordAtRegionEnd(address);
    const uint8_t* p = translateRead(address);
    return uint16_t(p[0] | p[1] << 8);
}

inline void writeByte(uint16_t address, uint8_t value) {
    std::atomic_ref<uint8_t>(ram[address & 0x7FFF]).store(value, std::memory_order_relaxed);
}

inline void writeWord(uint16_t address, uint16_t value) {
    writeByte(address, uint8_t(value));
    writeByte(uint16_t(address + 1), uint8_t(value >> 8));
}

inline void pushWord(uint16_t value) {
    regs.sp = uint16_t(regs.sp - 2);
    writeWord(regs.sp, value);
}

inline uint16_t popWord() {
    uint16_t value = readWord(regs.sp);
    regs.sp = uint16_t(regs.sp + 2);
    return value;
}

inline uint16_t programCounter() {
    return uint16_t(reinterpret_cast<uintptr_t>(fetchPointer) - fetchOrigin);
}

inline void syncProgramCounter() { regs.pc = programCounter(); }

// The end of the array (RAM or the ROM image) that holds a byte the fetch has read. (A
// position one past an end is ambiguous: the arrays may lie side by side.)
inline const uint8_t* fetchArrayEnd(const uint8_t* position) {
    auto at = reinterpret_cast<uintptr_t>(position);
    auto ramStart = reinterpret_cast<uintptr_t>(ram);
    return at - ramStart < ramSize ? ram + ramSize : romImage + romSize;
}

inline void jumpTo(uint16_t address) {
    uintptr_t origin;
    if (address & 0x8000) {
        origin = ramOrigin();
        fetchLimit = ram + ramSize - (maxInstructionLength - 1);
    } else {
        origin = romOrigin(address);
        fetchLimit = romImage + romSize - (maxInstructionLength - 1);
    }
    fetchOrigin = origin;
    fetchPointer = reinterpret_cast<const uint8_t*>(origin + address);
}

// Operand bytes: the run loop has made sure that they lie in the array being fetched.
inline uint8_t fetchByte() { return *fetchPointer++; }

inline uint16_t fetchWord() {
    const uint8_t* p = fetchPointer;
    fetchPointer = p + 2;
    return uint16_t(p[0] | p[1] << 8);
}
