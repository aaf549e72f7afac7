// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hardware/snapshot.h"

#include <atomic>
#include <cstring>

#include "core/registers.h"
#include "core/timed_run_loop.h"
#include "hardware/ports.h"

namespace {

// Copies the live machine into a MachineSnapshot and back, and turns a snapshot into side file
// bytes and back. takeSnapshot and restoreSnapshot work on the machine's globals; coldSnapshot,
// encodeSnapshotSide and decodeSnapshot touch only the caller's buffers. stateHash ties a side
// file to the exact state bytes it was encoded with. decodeSnapshot first fills in what a bare
// state file means, then lets readMachinePart and readTimingPart overwrite it.
constexpr char sideMagic[8] = {'A', 'B', 'A', 'S', 'N', 'A', 'P', '\0'};
constexpr char machineTag[4] = {'M', 'A', 'C', 'H'};
constexpr char timingTag[4] = {'T', 'I', 'M', 'E'};

// Shifts, not a copy of the integer, give the same bytes on any host and need no alignment of
// `at`: 0x1234 is stored as 34 12.
void put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}
void put64(uint8_t* at, uint64_t value) {
    put32(at, uint32_t(value));
    put32(at + 4, uint32_t(value >> 32));
}
uint32_t get16(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8); }
uint32_t get32(const uint8_t* at) { return get16(at) | get16(at + 2) << 16; }
uint64_t get64(const uint8_t* at) { return get32(at) | uint64_t(get32(at + 4)) << 32; }

bool isUpperCase(uint8_t c) { return c >= 'A' && c <= 'Z'; }

constexpr char notStateFile[] = "is not a calculator state file (one is exactly 32800 bytes long)";
constexpr char notSideFile[] = "has a side file that is not an Abacore snapshot";
constexpr char truncatedSide[] = "has a side file that is truncated";
constexpr char damagedSide[] = "has a side file that is damaged";
constexpr char newerSide[] = "was saved by a newer version of Abacore";

// The "MACH" part's values into `snapshot`; false for a value out of its range.
bool readMachinePart(const uint8_t* part, MachineSnapshot& snapshot) {
    if (part[0] > 1 || part[1] > 1 || part[2] > 7 || part[3] != 0) return false;
    uint32_t reads = get32(part + 4), key = get32(part + 8);
    // The values are compared unsigned, so 0xFFFFFFFF is refused as too large and the casts to
    // int32_t below cannot give a negative number.
    if (reads > uint32_t(coldStartOnReads) || key > 56) return false;
    snapshot.halted = part[0] == 1;
    snapshot.coldStart = part[1] == 1;
    snapshot.onPressCount = int32_t(reads);
    snapshot.pressedKey = int32_t(key);
    // The ROM page is stored twice and both copies must agree, so the state's latches have to be
    // filled in, and cut to three bits, before this runs.
    return part[2] == snapshot.state.latches.romPage;
}

// The "TIME" part's values into `snapshot`; false for a value out of its range.
bool readTimingPart(const uint8_t* part, MachineSnapshot& snapshot) {
    const uint32_t until = get32(part + 8);
    // Both ends of the range are valid: 0 is a period due at once, timerPeriodTStates one that has
    // just begun.
    if (until > timerPeriodTStates || part[12] > 7 || part[14] != 0 || part[15] != 0) return false;
    snapshot.timed = true;
    snapshot.timing.tStates = get64(part);
    snapshot.timing.untilTimerPeriod = until;
    snapshot.timing.timerPending = part[12] & 1;
    snapshot.timing.onPending = part[12] & 2;
    snapshot.timing.enableDelay = part[12] & 4;
    snapshot.timing.lcdPage = part[13];
    return true;
}

// Returns where the part's content starts, 8 bytes on; the caller fills in `length` bytes there.
uint8_t* putPartHeader(uint8_t* at, const char (&tag)[4], size_t length) {
    std::memcpy(at, tag, sizeof tag);
    put32(at + 4, uint32_t(length));
    return at + 8;
}

}  // namespace

uint32_t stateHash(const StateFile& state) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&state);
    uint32_t hash = 2166136261u;
    // The xor comes before the multiplication, and the product wraps modulo 2^32; changing either
    // gives other hashes and orphans the side files already saved.
    for (size_t i = 0; i < sizeof state; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

void takeSnapshot(MachineSnapshot& snapshot, bool halted) {
    std::memcpy(&snapshot.state, &stateImage, sizeof stateImage);
    // The running registers are in regs, so they go into the slot after the image is copied; the
    // other way round the copy would overwrite them.
    snapshot.state.registerSlot = regs;
    snapshot.halted = halted;
    snapshot.coldStart = coldStart;
    snapshot.onPressCount = onPressCount;
    snapshot.pressedKey = pressedKey.load();
    snapshot.timed = timingMode() == TimingMode::Hardware;
    snapshot.timing = {};
    if (!snapshot.timed) return;
    takeTimingSnapshot(snapshot.timing);
    // Either source is enough: the caller's flag or the timed processor's own halt.
    snapshot.halted = halted || cpuHalted;
}

// The timing mode in force stays as it is and decides what is used of the snapshot.
bool restoreSnapshot(const MachineSnapshot& snapshot) {
    // RAM bytes are atomic for the window thread's readers: copied byte by byte as writeByte
    // stores them.
    for (uint32_t i = 0; i < ramSize; ++i)
        std::atomic_ref<uint8_t>(stateImage.ram[i])
            .store(snapshot.state.ram[i], std::memory_order_relaxed);
    stateImage.registerSlot = snapshot.state.registerSlot;
    stateImage.latches = snapshot.state.latches;
    romPage &= 0x07;
    regs = snapshot.state.registerSlot;
    coldStart = snapshot.coldStart;
    onPressCount = snapshot.onPressCount;
    pressedKey.store(snapshot.pressedKey);
    if (timingMode() != TimingMode::Hardware) return snapshot.halted;
    // Comes after the latches and registers are in place and hands over the halt as well, hence
    // the false below.
    restoreTiming(snapshot.timed ? &snapshot.timing : nullptr, snapshot.halted);
    return false;
}

void coldSnapshot(MachineSnapshot& snapshot, const uint8_t* kept) {
    // memmove, because `kept` may be the snapshot's own RAM; it must point to ramSize bytes.
    if (kept) std::memmove(snapshot.state.ram, kept, ramSize);
    else std::memset(snapshot.state.ram, 0, ramSize);
    snapshot.state.registerSlot = RegisterBlock{};
    snapshot.state.registerSlot.pc = 0x0000;
    snapshot.state.registerSlot.sp = 0xF000;
    snapshot.state.latches = {0x00, 0x00, 0x0F, 0x01, 0x00, 0x0B};
    snapshot.halted = false;
    snapshot.coldStart = true;
    snapshot.onPressCount = 0;
    snapshot.pressedKey = 0;
    snapshot.timed = false;
    snapshot.timing = {};
}

size_t encodeSnapshotSide(const MachineSnapshot& snapshot, uint8_t (&side)[snapshotSideCapacity]) {
    // Clearing everything first sets the reserved bytes to 0, which decodeSnapshot insists on, and
    // leaves no stray stack bytes in the file.
    std::memset(side, 0, sizeof side);
    std::memcpy(side, sideMagic, sizeof sideMagic);
    put16(side + 8, snapshotVersion);
    put32(side + 12, stateHash(snapshot.state));
    uint8_t* part =
        putPartHeader(side + snapshotSideHeaderSize, machineTag, snapshotMachinePartSize);
    part[0] = snapshot.halted ? 1 : 0;
    part[1] = snapshot.coldStart ? 1 : 0;
    part[2] = snapshot.state.latches.romPage;
    put32(part + 4, uint32_t(snapshot.onPressCount));
    put32(part + 8, uint32_t(snapshot.pressedKey));
    part += snapshotMachinePartSize;
    // Without the timing part the size is 16 + 8 + 12 = 36 bytes; with it, 24 more make 60, the
    // full capacity.
    if (!snapshot.timed) return size_t(part - side);
    part = putPartHeader(part, timingTag, snapshotTimingPartSize);
    const TimingSnapshot& timing = snapshot.timing;
    put64(part, timing.tStates);
    put32(part + 8, timing.untilTimerPeriod);
    // A timer interrupt pending with EI's delay under way gives 1 + 4 = 5.
    part[12] = uint8_t((timing.timerPending ? 1 : 0) | (timing.onPending ? 2 : 0) |
                       (timing.enableDelay ? 4 : 0));
    part[13] = timing.lcdPage;
    return size_t(part + snapshotTimingPartSize - side);
}

bool decodeSnapshot(const uint8_t* state, size_t stateSize, const uint8_t* side, size_t sideSize,
                    MachineSnapshot& snapshot, const char*& reason) {
    if (!state || stateSize != sizeof(StateFile)) {
        reason = notStateFile;
        return false;
    }
    std::memcpy(&snapshot.state, state, sizeof(StateFile));
    snapshot.state.latches.romPage &= 0x07;  // as OUT 5 would, and as the state file loads
    snapshot.halted = false;
    snapshot.coldStart = false;
    snapshot.onPressCount = 0;
    snapshot.pressedKey = 0;
    snapshot.timed = false;
    snapshot.timing = {};
    if (!side) return true;

    // Only the bytes present are compared, so a file cut off within the magic, even an empty one,
    // is reported as truncated and not as a foreign file.
    size_t magicBytes = sideSize < sizeof sideMagic ? sideSize : sizeof sideMagic;
    if (std::memcmp(side, sideMagic, magicBytes) != 0) {
        reason = notSideFile;
        return false;
    }
    if (sideSize < snapshotSideHeaderSize) {
        reason = truncatedSide;
        return false;
    }
    // Tested before the remaining fields, since a newer version may have given them another
    // meaning.
    if (get16(side + 8) > snapshotVersion) {
        reason = newerSide;
        return false;
    }
    if (get16(side + 8) == 0 || get16(side + 10) != 0) {
        reason = damagedSide;
        return false;
    }
    // The state file replaced since: the side file no longer tells anything about it.
    StateFile asRead;
    // The hash is taken over the bytes as read: snapshot.state may differ from them by now, its
    // ROM page having been masked.
    std::memcpy(&asRead, state, sizeof asRead);
    // A mismatch is no error: the snapshot keeps the defaults set above, as if there were no side
    // file.
    if (get32(side + 12) != stateHash(asRead)) return true;

    bool machineSeen = false, timingSeen = false;
    size_t at = snapshotSideHeaderSize;
    while (at < sideSize) {
        if (sideSize - at < 8) {
            reason = truncatedSide;
            return false;
        }
        const uint8_t* tag = side + at;
        uint32_t length = get32(side + at + 4);
        at += 8;
        // `at` never passes sideSize, so the subtraction cannot wrap, while at + length could for
        // a huge length.
        if (length > sideSize - at) {
            reason = truncatedSide;
            return false;
        }
        if (std::memcmp(tag, machineTag, sizeof machineTag) == 0) {
            // The length is tested before the part is read, which keeps readMachinePart within the
            // buffer; a second part of the same kind counts as damage.
            if (machineSeen || length != snapshotMachinePartSize ||
                !readMachinePart(side + at, snapshot)) {
                reason = damagedSide;
                return false;
            }
            machineSeen = true;
        } else if (std::memcmp(tag, timingTag, sizeof timingTag) == 0) {
            if (timingSeen || length != snapshotTimingPartSize ||
                !readTimingPart(side + at, snapshot)) {
                reason = damagedSide;
                return false;
            }
            timingSeen = true;
        } else if (isUpperCase(tag[0])) {
            reason = newerSide;
            return false;
        }
        // An unknown part with a tag not starting in upper case gets here unread and is stepped
        // over.
        at += length;
    }
    // A matching header with no parts after it ends up here; a missing timing part is accepted.
    if (!machineSeen) {
        reason = damagedSide;
        return false;
    }
    return true;
}
