// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Snapshots of the running machine (hardware/snapshot.h), taken and put back on the emulation
// thread between two instructions while the window thread goes on: the window thread stores a
// service request into controlWord (ControlJob, or ControlJobHalted over a halt, so
// that the halt is kept), wakes the thread, and waits until the job is done. A request is
// stored only over an empty word, a repaint request or a halt; an interrupt request not yet
// taken is waited for, a stop or an illegal-opcode report ends the wait. While no emulation
// thread runs (none started, or it has ended) the window thread does the job itself.
// Window thread only.

#include "hardware/snapshot.h"

// Why the last takeMachineSnapshot or restoreMachineSnapshot failed, for the user.
inline constexpr char linkBusyReason[] =
    "the link cable is in use; try again when the transfer has ended";
inline constexpr char machineStoppedReason[] = "the calculator is stopping";

// The machine as it stands (the link cable must be idle: no far end attached). False with
// `reason` set when it could not be taken.
bool takeMachineSnapshot(MachineSnapshot& snapshot, const char*& reason);
// The machine replaced by the snapshot; the processor then halts or runs on as the snapshot
// says. False with `reason` set (and the machine untouched) when it could not be done.
bool restoreMachineSnapshot(const MachineSnapshot& snapshot, const char*& reason);

// After the run has ended (an illegal opcode): the ended thread forgotten, the snapshot put in
// place and a new emulation thread started on it, asleep on its halt when the snapshot says
// so. False when a thread still runs or none could be started.
bool restartWithSnapshot(const MachineSnapshot& snapshot);

// The run loop's service hook (core/host_hooks.h), installed by the first job.
bool serveMachineJob(bool halted);
