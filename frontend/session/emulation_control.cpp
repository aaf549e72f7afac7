// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/emulation_control.h"

#include "core/run_loop.h"
#include "frontend/input/held_keys.h"
#include "frontend/input/key_tracker.h"
#include "frontend/input/pc_keyboard.h"
#include "frontend/session/lcd_shades.h"
#include "frontend/session/timing_session.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"
#include "hardware/snapshot.h"

HostThread emulationThread = nullptr;
std::atomic<int32_t> runResult{0};
bool romFailed = false;
int32_t (*emulationRunLoop)() = runCpu;
std::atomic<bool> endRequested{false};

uint32_t threadMain() {
    int32_t result =
        timingMode() == TimingMode::Hardware ? runHardwareTiming() : emulationRunLoop();
    runResult.store(result);
    if (result == ControlIllegalOpcode) frontEndHost.requestClose();
    return 0;
}

// A word left over from an earlier thread (a request posted after it ended) must not reach the
// new one; nor must the earlier thread's result.
bool startEmulationThread(bool halted) {
    if (emulationThread) return false;
    runResult.store(0);
    endRequested.store(false);
    // A halted machine's first poll takes the halt and sleeps, as HALT would have it.
    controlWord.exchange(halted ? ControlHalt : ControlNone);
    onTimerPeriod = sampleLcdPeriod;
    emulationThread = frontEndHost.startThread();
    return emulationThread != nullptr;
}

bool startMachine(const char*& message) {
    return startLoadedMachine(loadRom(), StartState::FromStateFile, message);
}

namespace {

bool romUnusable(int result, const char*& message) {
    romFailed = true;
    if (result == -2) message = romVersionMessage;
    if (result == -1) message = romReadFailedMessage;
    return true;
}

}  // namespace

bool startLoadedMachine(int result, StartState state, const char*& message) {
    message = nullptr;
    romFailed = false;
    if (result >= 1) {
        if (state == StartState::Cold) coldResetMachine();
        else loadState();
        return startEmulationThread();
    }
    return romUnusable(result, message);
}

bool startSnapshotMachine(int result, const MachineSnapshot& snapshot, const char*& message) {
    message = nullptr;
    romFailed = false;
    if (result >= 1) return startEmulationThread(restoreSnapshot(snapshot));
    return romUnusable(result, message);
}

// A sleeping processor is woken only by a key event. The repaint request goes only into an
// empty word, in one compare-exchange: a halt stored by the processor at any moment stays (the
// sleeping processor is left asleep), and so does an interrupt request that the run loop has
// not taken yet (the last one of the ON-key sequence, say; the loop repaints when it takes it),
// a stop or an illegal-opcode report.
//
// In the hardware mode the machine keeps its own time and reads the held keys itself: the tick
// only repaints, when the LCD's look has changed.
void onTimer() {
    if (timingMode() == TimingMode::Hardware) {
        if (lcdLookChanged()) frontEndHost.requestRepaint();
        return;
    }
    if (keyTracker.isActive()) {
        deliverKey(keyTracker.nextKeyCode());
        return;
    }
    int32_t expected = ControlNone;
    if (controlWord.compare_exchange_strong(expected, ControlRepaint)) frontEndHost.wakeEmulation();
}

bool stopEmulation() {
    if (!emulationThread) return false;
    endRequested.store(true);
    postRequest(ControlStop);
    bool ended = frontEndHost.waitForThread(emulationThread, stopWaitMilliseconds);
    if (!ended) frontEndHost.terminateThread(emulationThread);
    frontEndHost.releaseThread(emulationThread);
    emulationThread = nullptr;
    return ended;
}

// Every key let go in the old mode's way, queued key events dropped, the turbo key forgotten.
bool changeTimingMode(TimingMode mode) {
    if (mode == timingMode()) return true;
    forgetPcKeys();
    if (keyTracker.buttonHeld()) keyTracker.release();
    keyTracker = KeyTracker();
    letGoOfAllCalculatorKeys();
    setTurboHeld(false);
    const bool wasRunning = emulationThread != nullptr;
    if (wasRunning && !stopEmulation()) return false;
    setTimingMode(mode);
    clearLcdSamples();
    return !wasRunning || startEmulationThread();
}

// The thread may take the stop just as the wait ends: then the withdrawal finds the word
// changed, and the thread is ending, which a second wait sees (or, should that wait end too,
// the next stop).
bool stopEmulationKeepingIt() {
    if (!emulationThread) return false;
    endRequested.store(true);
    const int32_t before = controlWord.exchange(ControlStop);
    frontEndHost.wakeEmulation();
    if (!frontEndHost.waitForThread(emulationThread, stopWaitMilliseconds)) {
        int32_t expected = ControlStop;
        if (controlWord.compare_exchange_strong(expected, before)) {
            endRequested.store(false);  // the thread runs on: a later stop may be a pause again
            return false;
        }
        if (!frontEndHost.waitForThread(emulationThread, stopWaitMilliseconds)) return false;
    }
    frontEndHost.releaseThread(emulationThread);
    emulationThread = nullptr;
    return true;
}

void resetEmulationControl() {
    emulationThread = nullptr;
    runResult.store(0);
    romFailed = false;
    keyTracker = KeyTracker();
}
