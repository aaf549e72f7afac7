// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/timing_session.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/control_word.h"
#include "core/run_loop.h"
#include "core/timed_run_loop.h"
#include "frontend/host/host_services.h"
#include "frontend/input/pc_keyboard.h"
#include "frontend/session/lcd_shades.h"
#include "hardware/lcd.h"

namespace {

uint64_t noClock() { return 0; }
void noTimedSleep(uint64_t) {}

TimingHost timingHost{noClock, noTimedSleep};

std::atomic<EmulationSpeed> chosenSpeed{EmulationSpeed::Calculator};
bool stepped = false;
std::atomic<uint64_t> granted{0};
// Emulation thread: the T-state count at which the grant began, and whether a snapshot's count
// asks the paced loop to pace afresh.
uint64_t grantStart = 0;
bool paceAfresh = false;

// The stepped runner's ticks fall on the multiples of tickTStates: a machine put in place
// (a start, a snapshot) has had its grant up to the last one it passed.
uint64_t lastTickAt(uint64_t count) { return count - count % tickTStates; }

uint32_t currentFactor() {
    return turboHeld() ? 0 : speedFactor(chosenSpeed.load(std::memory_order_relaxed));
}

// A stop posted while the loop slept (or before): taken here, since the machine may not run
// again to take it.
bool takeStop() {
    int32_t expected = ControlStop;
    return controlWord.compare_exchange_strong(expected, ControlNone);
}

int32_t runStepped() {
    grantStart = lastTickAt(tStates) - granted.load();
    for (;;) {
        const uint64_t limit = grantStart + granted.load();
        int32_t result = haltedForGood;
        if (tStates < limit) result = runMachineFor(limit - tStates);
        if (result != 0 && result != haltedForGood) return result;
        if (tStates >= grantStart + granted.load() || result == haltedForGood) {
            if (takeTimedJob()) continue;
            frontEndHost.sleepEmulation();
            if (takeStop()) return ControlStop;
            takeTimedJob();
        }
    }
}

int32_t runPaced() {
    Pacer pacer;
    uint32_t factor = currentFactor();
    startPacing(pacer, timingHost.now(), tStates, cpuClockHz, factor);
    for (;;) {
        const uint32_t wanted = currentFactor();
        if (wanted != factor || paceAfresh) {
            factor = wanted;
            paceAfresh = false;
            startPacing(pacer, timingHost.now(), tStates, cpuClockHz, factor);
        }
        const uint64_t budget = pacedBudget(pacer, timingHost.now(), tStates);
        if (budget == 0) {
            timingHost.sleepUntil(dueTime(pacer, tStates + sliceTStates));
            if (takeStop()) return ControlStop;
            takeTimedJob();
            continue;
        }
        const int32_t result = runMachineFor(std::min(budget, sliceTStates));
        if (result == 0) continue;
        if (result != haltedForGood) return result;
        if (takeTimedJob()) continue;
        frontEndHost.sleepEmulation();
        if (takeStop()) return ControlStop;
        takeTimedJob();
        startPacing(pacer, timingHost.now(), tStates, cpuClockHz, factor);  // asleep: not owed
    }
}

}  // namespace

void installTimingHost(const TimingHost& host) { timingHost = host; }

void setEmulationSpeed(EmulationSpeed speed) { chosenSpeed.store(speed); }
EmulationSpeed emulationSpeed() { return chosenSpeed.load(); }

void setSteppedTiming(bool on) {
    stepped = on;
    granted.store(0);
}

void grantTStates(uint64_t count) {
    granted.fetch_add(count);
    frontEndHost.wakeEmulation();
}

int32_t runHardwareTiming() { return stepped ? runStepped() : runPaced(); }

void machineTimeReplaced() {
    grantStart = lastTickAt(tStates) - granted.load();
    paceAfresh = true;
    for (unsigned k = 0; k < greySamples; ++k) sampleLcdPeriod();
}

void sampleLcdPeriod() {
    uint8_t picture[lcdBytes];
    copyLcdPicture(picture);
    sampleLcd(picture);
}

bool lcdLookChanged() {
    static LcdShades shown;
    static uint8_t shownContrast = 0xFF;  // no contrast yet: the first call reports a change
    LcdShades now;
    copyLcdShades(now);
    const uint8_t contrast = lcdContrast();
    if (contrast == shownContrast && std::memcmp(now, shown, sizeof now) == 0) return false;
    std::memcpy(shown, now, sizeof now);
    shownContrast = contrast;
    return true;
}
