// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The calculator's I/O ports: six latches (kept inside stateImage), the keypad matrix and the
// ON key, and the link port. portIn and portOut (core/io_bus.h) run on the emulation thread
// only.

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

// Set by a load that fell back to the cold reset; only resetHardware clears it.
extern bool coldStart;
// Port-3 reads answered with the ON key held during a cold start, up to coldStartOnReads.
extern int32_t onPressCount;

struct KeyRowRange {
    uint8_t first, last;
};
// The key codes of each keypad row, by the bit of keyRowMask that deselects the row.
inline constexpr std::array<KeyRowRange, 7> keyRowRanges{{
    {1, 4},
    {9, 15},
    {17, 23},
    {25, 32},
    {33, 40},
    {41, 48},
    {49, 56},
}};
// Indexed by key code & 7: the key with code k pulls data bit (k - 1) & 7 low.
inline constexpr std::array<uint8_t, 8> keyColumnMasks{0x7F, 0xFE, 0xFD, 0xFB,
                                                       0xF7, 0xEF, 0xDF, 0xBF};

inline PortLatches& portLatches() { return stateImage.latches; }

// The keys held in the hardware timing mode (hardware/timing.h), by key code (8 x row + bit + 1
// of the keypad matrix, as the key table gives them; codes outside 1-56 are ignored). The ON
// key (onKeyCode) is not in the matrix: port 3 reads it, and a press raises its interrupt.
// Port 1 then reads every held key of a selected row; the key-events mode reads pressedKey
// alone. Any thread.
void setKeyHeld(int32_t keyCode, bool held);
void setOnKeyHeld(bool held);
// Lets go of every held key; a press still within its minimum hold (below) stays until then.
void releaseAllKeys();
// Port 1 as the hardware mode reads it with this row mask: a held key pulls its column's bit
// low while its row is selected (its keyRowMask bit clear).
uint8_t heldKeypadValue(uint8_t keyRowMask);

// Every press of a matrix key is seen by the keypad for at least minimumHoldPeriods timer
// periods (50 ms of the calculator's time) from the first timer period after it, however soon
// it is released: a firmware that scans the keypad at its timer interrupts, and debounces over
// a few scans, sees a quick tap too. Emulation thread, at every timer period: holdTaps.
inline constexpr uint8_t minimumHoldPeriods = 10;
void holdTaps();
// The presses within their minimum hold forgotten (a state loaded, the timing restarted); never
// while an emulation thread runs.
void forgetTaps();
// Emulation thread: whether ON was pressed since the last call (the timer's question).
bool takeOnKeyPress();

// The hardware as at program start: the six latches zero, no key held, no cold start and no
// ON-key read counted, no cable attached, the key-events timing mode (resetTimingMode,
// hardware/timing_mode.h). For tests and tools, never while an emulation thread
// runs; the core has resetCore (core/run_loop.h), the file names resetMachineFiles
// (hardware/machine_files.h).
void resetHardware();

// ---- the link port (port 7) and the cable's far end
//
// Two open-collector lines, red (tip) and white (ring): a line is high unless an end pulls it
// low. The calculator pulls red with bit 2 and white with bit 3 of its writes; its reads show
// red in bit 0 and white in bit 1 (1 = high) and read back bits 2 and 3 as written. In the
// calls below a set of lines is bit 0 red, bit 1 white, a set bit meaning "pulled low".
//
// Without an attached cable port 7 is the latch alone: reads give the stored byte, writes
// change its bits 2 and 3. With one attached, both calls run the far end synchronously on the
// emulation thread, inside the IN or OUT, so it answers each change in the calculator's own
// instruction time. Its functions must not block: they run on the emulation thread.
struct LinkCableEnd {
    // The calculator has just written port 7 and now pulls `calculatorPulls`.
    void (*portWritten)(uint8_t calculatorPulls);
    // The calculator reads port 7 while pulling `calculatorPulls`: returns the lines the far
    // end pulls at that moment, which the value read shows.
    uint8_t (*portRead)(uint8_t calculatorPulls);
};

// Any thread: plugs the far end in or takes it out (one atomic store; `end` must outlive its
// attachment). A call of the emulation thread that had already found the end may still run
// once after the detachment: the far end answers that one as it sees fit.
void attachLinkCable(const LinkCableEnd* end);
void detachLinkCable();
bool linkCableAttached();

// The lines the calculator pulls with a latch value: bit 2 -> red, bit 3 -> white.
inline constexpr uint8_t calculatorPulls(uint8_t port7Latch) {
    return uint8_t(port7Latch >> 2 & 3);
}
// Port 7 as the calculator reads it with a cable attached: bits 0 and 1 high only where
// neither end pulls, the other bits from the latch.
inline constexpr uint8_t linkPortValue(uint8_t port7Latch, uint8_t farPulls) {
    return uint8_t((port7Latch & 0xFC) | (~(calculatorPulls(port7Latch) | farPulls) & 3));
}
