// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hardware/snapshot_files.h"

#include <cstdio>

#include "hardware/machine_files.h"

namespace {

constexpr size_t sideNameCapacity = fileNameCapacity + sizeof snapshotSideSuffix;

bool sideName(const char* name, char (&side)[sideNameCapacity]) {
    int length = std::snprintf(side, sizeof side, "%s%s", name, snapshotSideSuffix);
    return length > 0 && size_t(length) < sizeof side;
}

}  // namespace

int saveSnapshotFile(const char* name, const MachineSnapshot& snapshot) {
    char side[sideNameCapacity];
    if (!name || !sideName(name, side)) return 0;
    uint8_t sideBytes[snapshotSideCapacity];
    const size_t sideSize = encodeSnapshotSide(snapshot, sideBytes);
    if (!writeStateFile(name, snapshot.state)) return 0;
    return writeWholeFile(side, sideBytes, sideSize);
}

bool loadSnapshotFile(const char* name, MachineSnapshot& snapshot, const char*& reason) {
    // One byte more than a state file, to tell a longer file; the side file likewise, with
    // room for parts of later versions.
    static uint8_t state[sizeof(StateFile) + 1];
    static uint8_t sideBytes[4096];
    size_t stateSize = 0, sideSize = 0;
    char side[sideNameCapacity];
    if (!name || !sideName(name, side) || !readFileUpTo(name, state, sizeof state, stateSize)) {
        reason = "cannot be read (it is missing, not a plain file, or not readable)";
        return false;
    }
    bool hasSide = readFileUpTo(side, sideBytes, sizeof sideBytes, sideSize) == 1;
    return decodeSnapshot(state, stateSize, hasSide ? sideBytes : nullptr, sideSize, snapshot,
                          reason);
}
