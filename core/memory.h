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

extern const uint8_t* fetchPointer;  // next instruction byte
extern const uint8_t* fetchEnd;      // one past the last byte of the array fetchPointer is in

inline const uint8_t* translateRead(uint16_t address) {
    if (address & 0x8000) return ram + (address & 0x7FFF);
    if (address & 0x4000) return romImage + (romPage & 7u) * romPageSize + (address & 0x3FFF);
    return romImage + address;
}

inline uint8_t readByte(uint16_t address) { return *translateRead(address); }

// A word whose low byte is the last byte of RAM or of the ROM image takes its high byte from
// the map at address + 1; every other word takes it from the next byte of the same array.
uint16_t readWordAtRegionEnd(uint16_t address);

inline uint16_t readWord(uint16_t address) {
    if ((address & 0x3FFF) == 0x3FFF) [[unlikely]] return readWordAtRegionEnd(address);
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

inline void jumpTo(uint16_t address) {
    regs.pc = address;
    if (address & 0x8000) {
        fetchPointer = ram + (address & 0x7FFF);
        fetchEnd = ram + ramSize;
    } else {
        fetchPointer = translateRead(address);
        fetchEnd = romImage + romSize;
    }
}

// jumpTo(PC) for a fetch that ran off the end of its array. Out of line, so that the fetch
// itself stays a compare, two increments and a load.
void fetchFromPc();

inline uint8_t fetchByte() {
    if (fetchPointer == fetchEnd) [[unlikely]] fetchFromPc();
    const uint8_t* p = fetchPointer;
    fetchPointer = p + 1;
    unsigned value = *p;  // read before the PC store, which a byte read could otherwise alias
    regs.pc = uint16_t(regs.pc + 1);
    return uint8_t(value);
}

// Both bytes at once while they lie in the same array; byte by byte across its end.
inline uint16_t fetchWord() {
    const uint8_t* p = fetchPointer;
    if (fetchEnd - p >= 2) [[likely]] {
        fetchPointer = p + 2;
        regs.pc = uint16_t(regs.pc + 2);
        return uint16_t(p[0] | p[1] << 8);
    }
    uint8_t low = fetchByte();
    return makeWord(fetchByte(), low);
}
