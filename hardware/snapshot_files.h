// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Snapshots on disk (hardware/snapshot.h): the state file under its name, the side file beside
// it (NAME + snapshotSideSuffix). Window thread, through the platform's file calls.

#include "hardware/snapshot.h"

// 1 when both files were written, else 0 and saveFailureReason (hardware/machine_files.h) says
// why. The state file is written as saveState writes one (never over a file that is not a
// state file), then the side file; each replaces its old file in one step.
int saveSnapshotFile(const char* name, const MachineSnapshot& snapshot);

// True with `snapshot` read from NAME and its side file (none: a plain state file). False with
// `reason`, to follow the file's name, when NAME cannot be read or is no state file, or its
// side file is of another kind, truncated, damaged or newer; `snapshot` is unspecified then.
bool loadSnapshotFile(const char* name, MachineSnapshot& snapshot, const char*& reason);
