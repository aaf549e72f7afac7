// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Pacing the processor against the host's monotonic clock: the calculator's 6 MHz (or 2 or 4
// times it) as a count of T-states due at each moment, and the moment a count is due. The
// count is computed from one anchor (a host time and the T-states due then), never summed from
// slices, so no rounding accumulates: an hour of pacing is an hour of T-states to the one.
// A host that falls behind (a suspended machine, a busy core) catches up at most
// maxCatchUpNanoseconds and drops the rest: the anchor moves, and the calculator runs on from
// there at its speed rather than racing to make up for the lost time.
// Portable and without a clock of its own: the caller passes the time, so tests pace against
// a fake clock.

#include <cstdint>

// The speeds of the menus: the calculator's own, 2 and 4 times it, and as fast as the host
// allows.
enum class EmulationSpeed : uint8_t { Calculator, Double, Quadruple, Unlimited };

// How many times the calculator's speed; 0 for Unlimited.
inline constexpr uint32_t speedFactor(EmulationSpeed speed) {
    switch (speed) {
    case EmulationSpeed::Calculator: return 1;
    case EmulationSpeed::Double: return 2;
    case EmulationSpeed::Quadruple: return 4;
    case EmulationSpeed::Unlimited: return 0;
    }
    return 1;
}

inline constexpr uint64_t nanosecondsPerSecond = 1000000000;
inline constexpr uint64_t maxCatchUpNanoseconds = 100000000;  // 100 ms

struct Pacer {
    uint64_t anchorNanoseconds = 0;  // the host time at which anchorTStates were due
    uint64_t anchorTStates = 0;
    uint64_t rate = 0;  // T-states a second: the clock times the factor; 0 unpaced
};

// Starts pacing at `now` from the processor's count `tStates`, at `clockHz` times `factor`
// (0: unpaced, every budget unlimited).
void startPacing(Pacer& pacer, uint64_t now, uint64_t tStates, uint64_t clockHz, uint32_t factor);

// The T-states the processor may run at `now`, having run `tStates`: what is due minus what
// has run, 0 when it is ahead. When more than maxCatchUpNanoseconds' worth is due, the anchor
// moves so that exactly that much is. UINT64_MAX when unpaced.
uint64_t pacedBudget(Pacer& pacer, uint64_t now, uint64_t tStates);

// The host time at which the count `tStates` is due (the anchor's time for a count before it).
uint64_t dueTime(const Pacer& pacer, uint64_t tStates);
