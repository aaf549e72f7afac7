// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/pacer.h"

// Products stay below 2^64 for rates up to 18 GHz: whole seconds and their remainder are
// scaled apart, the remainder's product (below 10^9 times the rate) fitting 64 bits.
static uint64_t tStatesIn(uint64_t nanoseconds, uint64_t rate) {
    return nanoseconds / nanosecondsPerSecond * rate +
           nanoseconds % nanosecondsPerSecond * rate / nanosecondsPerSecond;
}

void startPacing(Pacer& pacer, uint64_t now, uint64_t tStates, uint64_t clockHz, uint32_t factor) {
    pacer.anchorNanoseconds = now;
    pacer.anchorTStates = tStates;
    pacer.rate = clockHz * factor;
}

uint64_t pacedBudget(Pacer& pacer, uint64_t now, uint64_t tStates) {
    if (pacer.rate == 0) return UINT64_MAX;
    if (now < pacer.anchorNanoseconds) return 0;
    const uint64_t due = pacer.anchorTStates + tStatesIn(now - pacer.anchorNanoseconds, pacer.rate);
    if (due <= tStates) return 0;
    const uint64_t catchUp = tStatesIn(maxCatchUpNanoseconds, pacer.rate);
    if (due - tStates > catchUp) {
        pacer.anchorNanoseconds = now;
        pacer.anchorTStates = tStates + catchUp;
        return catchUp;
    }
    return due - tStates;
}

uint64_t dueTime(const Pacer& pacer, uint64_t tStates) {
    if (pacer.rate == 0 || tStates <= pacer.anchorTStates) return pacer.anchorNanoseconds;
    const uint64_t ahead = tStates - pacer.anchorTStates;
    // Rounded up: at the time returned the count is due, not one nanosecond short of it.
    return pacer.anchorNanoseconds + ahead / pacer.rate * nanosecondsPerSecond +
           (ahead % pacer.rate * nanosecondsPerSecond + pacer.rate - 1) / pacer.rate;
}
