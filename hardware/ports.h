#pragma once
// The calculator's I/O ports: six latches (kept inside stateImage), the keypad matrix and the
// ON key. portIn and portOut (core/io_bus.h) run on the emulation thread only.

#include <array>
#include <atomic>
#include <cstdint>

#include "core/io_bus.h"
#include "core/state_image.h"

// The code of the one key the mouse holds: 0 none, 1-56 (41 is ON). Written by the window
// thread with an atomic exchange, read once per keypad scan.
extern std::atomic<int32_t> pressedKey;

inline constexpr int32_t onKeyCode = 41;
inline constexpr int32_t coldStartOnReads = 2432;

// Set by a load that fell back to the cold reset; never cleared.
extern bool coldStart;
// Port-3 reads answered with the ON key held during a cold start, up to coldStartOnReads.
extern int32_t onPressCount;

struct KeyRowRange {
    uint8_t first, last;
};
// The key codes of each keypad row, by the bit of keyRowMask that deselects the row.
inline constexpr std::array<KeyRowRange, 7> keyRowRanges{{
    {1, 4}, {9, 15}, {17, 23}, {25, 32}, {33, 40}, {41, 48}, {49, 56},
}};
// Indexed by key code & 7: the key with code k pulls data bit (k - 1) & 7 low.
inline constexpr std::array<uint8_t, 8> keyColumnMasks{0x7F, 0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF};

inline PortLatches& portLatches() { return stateImage.latches; }
