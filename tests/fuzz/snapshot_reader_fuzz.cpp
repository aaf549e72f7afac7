// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// decodeSnapshot (hardware/snapshot.h) on a fuzzed side file beside a fixed state file. The
// first byte chooses the shape: bit 0 puts a right header (magic, the version from the next
// byte, the state's hash) before the rest, so that the parts are reached; bit 1 makes the state
// file one byte short. Rules: a state of the wrong size is refused whatever the side file; a
// refusal names a reason and leaves the machine as it was; an accepted snapshot holds values in
// their ranges, the state's bytes (the ROM page modulo 8), and encodes to a side file that
// decodes to the same snapshot.
#include <cstring>
#include <vector>

#include "core/state_image.h"
#include "hardware/ports.h"
#include "hardware/snapshot.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool sameSnapshot(const MachineSnapshot& a, const MachineSnapshot& b) {
    return std::memcmp(&a.state, &b.state, sizeof a.state) == 0 && a.halted == b.halted &&
           a.coldStart == b.coldStart && a.onPressCount == b.onPressCount &&
           a.pressedKey == b.pressedKey && a.timed == b.timed &&
           a.timing.tStates == b.timing.tStates &&
           a.timing.untilTimerPeriod == b.timing.untilTimerPeriod &&
           a.timing.timerPending == b.timing.timerPending &&
           a.timing.onPending == b.timing.onPending &&
           a.timing.enableDelay == b.timing.enableDelay && a.timing.lcdPage == b.timing.lcdPage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static StateFile state;
    for (size_t i = 0; i < sizeof state; ++i)
        reinterpret_cast<uint8_t*>(&state)[i] = uint8_t(i * 7 + 3);
    for (size_t i = 0; i < sizeof stateImage; ++i)
        reinterpret_cast<uint8_t*>(&stateImage)[i] = uint8_t(i * 11 + 5);
    static StateFile imageBefore;
    imageBefore = stateImage;

    const uint8_t shape = size > 0 ? data[0] : 0;
    std::vector<uint8_t> side;
    if (shape & 1) {
        uint8_t header[snapshotSideHeaderSize] = {'A', 'B', 'A', 'S', 'N', 'A', 'P', 0};
        header[8] = size > 1 ? data[1] % 3 : 1;
        const uint32_t hash = stateHash(state);
        for (int k = 0; k < 4; ++k) header[12 + k] = uint8_t(hash >> (8 * k));
        side.assign(header, header + sizeof header);
    }
    if (size > 2) side.insert(side.end(), data + 2, data + size);
    const size_t stateSize = shape & 2 ? sizeof state - 1 : sizeof state;

    static MachineSnapshot snapshot;
    const char* reason = nullptr;
    const bool ok = decodeSnapshot(reinterpret_cast<const uint8_t*>(&state), stateSize, side.data(),
                                   side.size(), snapshot, reason);
    checkRule(std::memcmp(&stateImage, &imageBefore, sizeof stateImage) == 0,
              "reading a snapshot leaves the machine as it was");
    if (stateSize != sizeof state) checkRule(!ok, "a state file of the wrong size is refused");
    if (!ok) {
        checkRule(reason && *reason, "a refusal names its reason");
        return 0;
    }
    checkRule(snapshot.onPressCount >= 0 && snapshot.onPressCount <= coldStartOnReads,
              "the ON-key reads lie in their range");
    checkRule(snapshot.pressedKey >= 0 && snapshot.pressedKey <= 56, "the held key is a code");
    checkRule(snapshot.timing.untilTimerPeriod <= timerPeriodTStates,
              "the timer's next period lies within a period");
    StateFile expected = state;
    expected.latches.romPage &= 7;
    checkRule(std::memcmp(&snapshot.state, &expected, sizeof expected) == 0,
              "the snapshot's state is the state file's, the ROM page modulo 8");

    uint8_t again[snapshotSideCapacity];
    const size_t againSize = encodeSnapshotSide(snapshot, again);
    static MachineSnapshot decoded;
    checkRule(decodeSnapshot(reinterpret_cast<const uint8_t*>(&snapshot.state),
                             sizeof snapshot.state, again, againSize, decoded, reason) &&
                  sameSnapshot(decoded, snapshot),
              "a snapshot written back reads as the same snapshot");
    return 0;
}
