// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A snapshot of the whole machine: the state file's 32800 bytes (RAM, the registers, the port
// latches with the ROM page) and what that file cannot hold: whether the processor sleeps on a
// halt, the cold start's progress (coldStart and its ON-key reads), the key the keypad sees
// held, and in the hardware timing mode its clock (the T-state count, the timer's phase, the
// pending interrupts, EI's delay, the LCD's page). takeSnapshot and restoreSnapshot run where the
// machine is the caller's: on the emulation thread between two instructions
// (frontend/session/machine_service.h), or while no emulation thread runs.
//
// On disk a snapshot is two files: the state file itself (exactly 32800 bytes, so that it loads
// anywhere a state file does) and a side file beside it, NAME + snapshotSideSuffix, with the
// rest. The side file, all numbers little-endian:
//   8 bytes  "ABASNAP" and a NUL
//   2 bytes  the format's version (snapshotVersion); a reader refuses a newer one
//   2 bytes  0
//   4 bytes  the FNV-1a hash of the 32800 state bytes: a side file whose state file has been
//            replaced since (by a program that writes the state file alone) is not used
//   then parts, each a 4-byte tag, a 4-byte length and that many bytes, to the file's end.
//   A part whose tag begins with an upper-case letter is needed to run the machine on: one a
//   reader does not know is refused as of a newer version; a lower-case one it may skip.
//     "MACH" (12 bytes): halted (0/1), coldStart (0/1), the ROM page (0-7), 0, the ON-key
//            reads of the cold start (0-coldStartOnReads, 32 bits), the held key (0-56, 32 bits)
//     "TIME" (16 bytes), only in a snapshot of the hardware timing mode (hardware/timing.h):
//            the T-state count (64 bits), the T-states until the timer's next period
//            (0-timerPeriodTStates, 32 bits), flags (bit 0 the timer's interrupt pending, bit 1
//            the ON key's, bit 2 EI's delay under way), port 0 as last written, 0, 0
// A state file without a side file is a snapshot of a running processor, no cold start under
// way, no key held. A snapshot without the timing part, put in place in the hardware mode,
// starts the timer afresh there, as a loaded state file does; the timing part is not used in
// the key-events mode. `halted` is the processor's halt in either mode.

#include <cstddef>
#include <cstdint>

#include "core/state_image.h"
#include "hardware/timing.h"

struct MachineSnapshot {
    StateFile state;  // the register slot holds the registers
    bool halted;
    bool coldStart;
    int32_t onPressCount;
    int32_t pressedKey;
    bool timed;  // taken in the hardware timing mode: `timing` holds its clock (else all 0)
    TimingSnapshot timing;
};

inline constexpr char snapshotSideSuffix[] = ".snapshot";
inline constexpr uint16_t snapshotVersion = 1;
inline constexpr size_t snapshotSideHeaderSize = 16;
inline constexpr size_t snapshotMachinePartSize = 12;
inline constexpr size_t snapshotTimingPartSize = 16;
// The largest side file this version writes.
inline constexpr size_t snapshotSideCapacity =
    snapshotSideHeaderSize + 8 + snapshotMachinePartSize + 8 + snapshotTimingPartSize;

// The machine as it stands, `halted` telling whether the processor sleeps on a halt (in the
// hardware mode the processor's own halt is taken).
void takeSnapshot(MachineSnapshot& snapshot, bool halted);
// Puts the snapshot in place (the fetch position is the caller's: jumpTo(regs.pc)); returns
// whether the processor is to sleep on a halt of the key-event rules (in the hardware mode its
// halt is put in place instead, and the result is false).
bool restoreSnapshot(const MachineSnapshot& snapshot);

// A cold start as a snapshot: the cold reset's registers and latches (resetMachine), the cold
// start's ON-key reads from 0, no key held, running. `ram` the RAM it starts with (nullptr:
// cleared, as removing the batteries does; else kept, as the calculator's own restart).
void coldSnapshot(MachineSnapshot& snapshot, const uint8_t* ram);

// The side file of a snapshot; returns its size.
size_t encodeSnapshotSide(const MachineSnapshot& snapshot, uint8_t (&side)[snapshotSideCapacity]);

// Reads a snapshot from a state file's bytes and its side file's (side nullptr: none). True
// with `snapshot` filled in; false with `reason` set to why, for the user, following the file's
// name ("... is not a calculator state file", say), and `snapshot` unspecified.
bool decodeSnapshot(const uint8_t* state, size_t stateSize, const uint8_t* side, size_t sideSize,
                    MachineSnapshot& snapshot, const char*& reason);

// The FNV-1a hash of the state file's bytes, as the side file holds it.
uint32_t stateHash(const StateFile& state);
