// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/machine_service.h"

#include <atomic>

#include "core/control_word.h"
#include "core/host_hooks.h"
#include "frontend/session/close_decision.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/timing_session.h"
#include "hardware/ports.h"

namespace {

// The job the emulation thread is to do: published by the request's compare-exchange, its
// result by jobDone.
MachineSnapshot* snapshotOut = nullptr;
const MachineSnapshot* snapshotIn = nullptr;
std::atomic<bool> jobDone{false};

bool forgetJob() {
    snapshotOut = nullptr;
    snapshotIn = nullptr;
    return false;
}

bool threadRuns() { return emulationThread && runResult.load() == 0; }

// Stores the request, wakes the thread and waits for the job; false when the thread stopped
// or ended instead.
bool runJobOnThread() {
    jobDone.store(false);
    for (uint32_t waited = 0;; ++waited) {
        int32_t word = controlWord.load();
        if (word == ControlStop || word == ControlIllegalOpcode || waited > stopWaitMilliseconds)
            return forgetJob();
        if (word == ControlNone || word == ControlRepaint || word == ControlHalt) {
            int32_t request = word == ControlHalt ? ControlJobHalted : ControlJob;
            if (controlWord.compare_exchange_strong(word, request)) break;
            continue;
        }
        // An interrupt request: taken at the thread's next poll.
        if (frontEndHost.waitForThread(emulationThread, 1)) return forgetJob();
    }
    frontEndHost.wakeEmulation();
    for (uint32_t waited = 0; !jobDone.load(); ++waited) {
        if (waited > stopWaitMilliseconds || frontEndHost.waitForThread(emulationThread, 1))
            return jobDone.load();
    }
    return true;
}

bool runJob(const char*& reason) {
    // Read by the emulation thread only when it takes the request stored after this.
    if (runLoopHooks.service != serveMachineJob) runLoopHooks.service = serveMachineJob;
    if (!threadRuns()) {
        serveMachineJob(false);
        return true;
    }
    if (runJobOnThread()) return true;
    reason = machineStoppedReason;
    return false;
}

}  // namespace

bool serveMachineJob(bool halted) {
    if (snapshotOut) takeSnapshot(*snapshotOut, halted);
    if (snapshotIn) {
        halted = restoreSnapshot(*snapshotIn);
        if (timingMode() == TimingMode::Hardware) machineTimeReplaced();
    }
    snapshotOut = nullptr;
    snapshotIn = nullptr;
    jobDone.store(true);
    return halted;
}

bool takeMachineSnapshot(MachineSnapshot& snapshot, const char*& reason) {
    if (linkCableAttached()) {
        reason = linkBusyReason;
        return false;
    }
    snapshotOut = &snapshot;
    return runJob(reason);
}

bool restoreMachineSnapshot(const MachineSnapshot& snapshot, const char*& reason) {
    if (linkCableAttached()) {
        reason = linkBusyReason;
        return false;
    }
    snapshotIn = &snapshot;
    return runJob(reason);
}

bool restartWithSnapshot(const MachineSnapshot& snapshot) {
    if (threadRuns()) return false;
    forgetEndedThread();
    if (runLoopHooks.service != serveMachineJob) runLoopHooks.service = serveMachineJob;
    snapshotIn = &snapshot;
    return startEmulationThread(serveMachineJob(false));
}
