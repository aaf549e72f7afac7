// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The calculator's last minute, kept in memory for rewinding: a snapshot of the machine and the
// key tracker every rewindStepTicks timer ticks (250 ms in the key-events mode), the newest
// whole and each older one as its difference from the one after it (runs of changed bytes), so
// that a step where little changed costs little. The newest and rewindStepCapacity older steps
// (60 s) are held, in at most rewindMemoryLimit bytes; the oldest go first. Window thread only:
// the snapshots are taken through the machine service (frontend/session/machine_service.h),
// between two instructions on the timer's tick, never in the run loop.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t rewindStepTicks = 5;
inline constexpr uint32_t rewindStepCapacity = 240;
inline constexpr size_t rewindMemoryLimit = 8u << 20;

// Whether the timer's ticks record steps (off at program start): a program that offers
// rewinding turns it on before its first tick.
void enableRewindHistory(bool enabled);

// Called on every timer tick, just before onTimer (the programs' timers do): every
// rewindStepTicks-th tick records a step. A step that cannot be taken (the link cable in use) is
// left out.
void rewindTick();
// Records a step now, whatever the tick.
void recordRewindStep();

// Goes back `steps` steps from the newest: the machine (and, with `keepKeys`, the key tracker;
// else it lets go of every key) as it was then; the newer steps are dropped and the one gone
// back to stays the newest. False with `reason` set when fewer steps are held or the machine
// could not be restored (then nothing changed).
bool rewindSteps(uint32_t steps, bool keepKeys, const char*& reason);

// The steps held, and the bytes they take (the differences, the whole newest snapshot and the
// bookkeeping).
uint32_t rewindStepsHeld();
size_t rewindMemoryUsed();

// Forgets every step and the tick count (a new machine state: a load, a reset).
void clearRewindHistory();

// After a machine was put in place (a state loaded, a reset, a restart): no key held or waiting
// in the key tracker reaches it, and the rewind history, which leads back to the machine
// before, is dropped.
void forgetKeysAndHistory();
