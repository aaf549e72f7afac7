// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/web/web_host.h"

#include "core/control_word.h"
#include "core/run_loop.h"
#include "core/timed_run_loop.h"
#include "frontend/input/key_table.h"
#include "hardware/timing.h"

namespace {

bool asleep = false;
bool repaintWanted = true;
uint8_t pressedIndex = keyCount;

// The handle of the one "thread": the page's slices.
int sliceToken = 0;

HostThread startThread() { return &sliceToken; }
bool waitForThread(HostThread, uint32_t) { return true; }
void terminateThread(HostThread) {}
void releaseThread(HostThread) {}

// A request posted while asleep has replaced the halt in the control word; the next slice
// takes it.
void wakeEmulation() {}

// Called by the run loop while the word holds ControlHalt. The halt is turned into a stop so
// that the loop returns to the page; the loop then runs the instruction after the HALT before
// it takes the stop, as a woken thread does before it takes its waking request.
void sleepEmulation() {
    int32_t expected = ControlHalt;
    if (controlWord.compare_exchange_strong(expected, ControlStop)) asleep = true;
}

void requestRepaint() { repaintWanted = true; }
void requestClose() {}

void showKey(uint8_t index, KeyLook look) {
    if (look == KeyLook::Pressed) pressedIndex = index;
    else if (pressedIndex == index) pressedIndex = keyCount;
}

// The ON-key sequence's pause: the calculator time it would last runs at once, so that the
// firmware handles the interrupt just delivered.
void pauseOnSequence(uint32_t milliseconds) { runSlice(milliseconds * (cpuClockHz / 1000)); }

}  // namespace

FrontEndHost webHost() {
    return {startThread,    waitForThread,  terminateThread, releaseThread, wakeEmulation,
            sleepEmulation, requestRepaint, requestClose,    showKey,       pauseOnSequence};
}

SliceEnd runSlice(uint64_t budget) {
    if (asleep) {
        if (controlWord.load() == ControlHalt) return SliceEnd::Asleep;
        asleep = false;  // a request replaced the halt: the loop takes it at its first poll
    }
    if (timingMode() == TimingMode::Hardware) {
        int32_t result = runMachineFor(budget);
        if (result == haltedForGood) return SliceEnd::Asleep;
        return static_cast<SliceEnd>(result);
    }
    int32_t result = runCpuFor(budget);
    if (result == ControlStop && asleep) {
        controlWord.store(ControlHalt);  // asleep as the halt left it
        return SliceEnd::Asleep;
    }
    return static_cast<SliceEnd>(result);
}

void forgetSleep() { asleep = false; }

bool calculatorAsleep() { return asleep; }

uint8_t keyShownPressed() { return pressedIndex; }

bool takeRepaintRequest() {
    bool wanted = repaintWanted;
    repaintWanted = false;
    return wanted;
}
